#include "conversion/DumpConverter.h"

#include "conversion/BlockDecoder.h"
#include "conversion/LineDecoder.h"
#include "conversion/LineReader.h"
#include "conversion/ReadAhead.h"
#include "conversion/ZeroBlockLines.h"
#include "platform/Error.h"

#include <optional>
#include <string>
#include <system_error>

namespace vorel {

namespace {

[[noreturn]] void throwLineError(const DumpLine& line, const LineImage& image) {
    std::string message = "Line " + std::to_string(line.number);
    if (image.status == LineImage::Status::TooShort)
        message += ": too short for 16 hex pairs";
    else
        message +=
            ", column " + std::to_string(image.column) +
            (image.status == LineImage::Status::SeparatorExpected ? ": separator expected"
                                                                  : ": not a hexadecimal digit");
    throw Error::format(std::move(message));
}

// The lines of a block decoder's run: data lines give 16 bytes, zero-block lines 256.
void countRun(DumpCounts& counts, const detail::DecodedRun& run) {
    const std::uint64_t zeroBlocks =
        (run.imageSize - run.lines * kDataLineSize) / (kZeroBlockSize - kDataLineSize);
    counts.zeroBlockLines += zeroBlocks;
    counts.dataLines += run.lines - zeroBlocks;
    counts.imageBytes += run.imageSize;
}

// Takes the image and keeps nothing: zeros it is not even handed.
class DiscardedImage : public OutputFile {
public:
    void write(const void*, std::size_t) override {}
    void close() override {}
    const std::string& path() const override { return path_; }
    std::size_t holeBlockSize() const override { return 4096; }
    void skipZeros(std::size_t) override {}

private:
    std::string path_;
};

} // namespace

DumpCounts convertDump(InputFile& input, BufferedWriter& output, DecoderPath path,
                       Progress* progress) {
    return convertDump(input, output, path, progress, planReading(input));
}

DumpCounts testDump(InputFile& input, DecoderPath path, Progress* progress) {
    DiscardedImage nowhere;
    BufferedWriter writer(nowhere);
    return convertDump(input, writer, path, progress);
}

DumpCounts convertDump(InputFile& input, BufferedWriter& output, DecoderPath path,
                       Progress* progress, const ReadingPlan& plan) {
    DumpCounts counts;
    std::optional<TextBlocks> inTurn;
    std::optional<ReadAheadBlocks> ahead;
    BlockSource* blocks = nullptr;
    if (plan.readAhead) {
        try {
            blocks = &ahead.emplace(input, plan.blockSize, plan.blockCount);
        } catch (const std::system_error&) {
            // No thread to be had (a limit on threads or memory): the run reads in turn.
        }
    }
    if (!blocks)
        blocks = &inTurn.emplace(input, plan.blockSize);
    std::optional<ProgressBlocks> watched;
    if (progress)
        blocks = &watched.emplace(*blocks, *progress, input.size());
    LineReader reader(*blocks);
    // The block decoders frame LF and CR LF line ends only: a text with CR line ends goes line by
    // line.
    const bool lfLineEnds = !reader.form().crLineEnds;
    const detail::BlockDecoder decodeBlock = lfLineEnds ? detail::blockDecoderFor(path) : nullptr;
    const bool holes = lfLineEnds && output.makesHoles();
    while (!reader.atEnd()) {
        if (holes) {
            // Runs of zero blocks become holes in the file, and their zeros are never made.
            const detail::DecodedRun zeros =
                detail::countZeroBlockLines(reader.readAhead(), reader.readAheadSize());
            if (zeros.lines > 0) {
                output.addZeros(zeros.imageSize);
                reader.skipLines(zeros.textSize, zeros.lines);
                countRun(counts, zeros);
                continue;
            }
        }
        if (decodeBlock) {
            // The common lines in one go, straight from the reader's block to the writer's.
            unsigned char* image = output.reserve(kMaxLineImage);
            const detail::DecodedRun run =
                decodeBlock(reader.readAhead(), reader.readAheadSize(), image, output.room());
            output.commit(run.imageSize);
            reader.skipLines(run.textSize, run.lines);
            countRun(counts, run);
            if (reader.atEnd())
                break;
        }
        // The line the block decoder stopped at: whatever it is, the simple path decides.
        const DumpLine line = reader.readLine();
        const LineImage image = decodeLine(line, output.reserve(kMaxLineImage));
        if (image.status != LineImage::Status::Ok)
            throwLineError(line, image);
        output.commit(image.size);
        counts.imageBytes += image.size;
        if (image.size == kZeroBlockSize)
            ++counts.zeroBlockLines;
        else if (image.size == kDataLineSize)
            ++counts.dataLines;
        else
            ++counts.blankLines;
    }
    output.flush();
    return counts;
}

} // namespace vorel
