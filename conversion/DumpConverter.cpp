#include "conversion/DumpConverter.h"

#include "conversion/BlockDecoder.h"
#include "conversion/DecodeLines.h"
#include "conversion/LineDecoder.h"
#include "conversion/LineReader.h"
#include "conversion/ReadingPlan.h"
#include "conversion/SideBySide.h"
#include "platform/Error.h"

#include <algorithm>
#include <optional>
#include <string>

namespace vorel {

namespace {

[[noreturn]] void throwLineError(const LineFault& fault) {
    std::string message = "Line " + std::to_string(fault.line);
    if (fault.image.status == LineImage::Status::TooShort)
        message += ": too short for 16 hex pairs";
    else
        message += ", column " + std::to_string(fault.image.column) +
                   (fault.image.status == LineImage::Status::SeparatorExpected
                        ? ": separator expected"
                        : ": not a hexadecimal digit");
    throw Error::format(std::move(message));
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

// Reads the text in turn, a block at a time, and decodes it line by line.
DumpCounts convertLines(InputFile& input, BufferedWriter& output, detail::BlockDecoder decodeBlock,
                        Progress* progress, const ReadingPlan& plan) {
    TextBlocks inTurn(input, plan.blockSize);
    BlockSource* blocks = &inTurn;
    std::optional<ProgressBlocks> watched;
    if (progress)
        blocks = &watched.emplace(*blocks, *progress, input.size());
    LineReader reader(*blocks);
    DumpCounts counts;
    if (const std::optional<LineFault> fault = decodeLines(reader, output, decodeBlock, counts))
        throwLineError(*fault);
    output.flush();
    return counts;
}

// Writes the images of the blocks in the file's order, telling the frame of each block and asking
// it before each whether to stop, as ProgressBlocks does for the text; a bad line's number counts
// the lines of the blocks before its own.
DumpCounts writeInOrder(SideBySideBlocks& blocks, BufferedWriter& output, Progress* progress,
                        std::optional<std::uint64_t> total) {
    DumpCounts counts;
    std::uint64_t linesBefore = 0;
    for (;;) {
        if (progress && progress->stopRequested())
            throw ConversionCancelled{};
        const DecodedBlock* block = blocks.next();
        if (!block)
            break;
        if (block->fault)
            throwLineError({linesBefore + block->fault->line, block->fault->image});
        block->image.writeTo(output);
        linesBefore += block->lines;
        counts.dataLines += block->counts.dataLines;
        counts.zeroBlockLines += block->counts.zeroBlockLines;
        counts.blankLines += block->counts.blankLines;
        counts.imageBytes += block->counts.imageBytes;
        if (progress)
            progress->update(block->fileEnd, total);
        if (block->endsInput)
            break;
    }
    output.flush();
    return counts;
}

// Side by side where the text is 8-bit; nullopt, with nothing written, where it is UTF-16.
std::optional<DumpCounts> convertSideBySide(InputFile& input, BufferedWriter& output,
                                            detail::BlockDecoder decodeBlock, Progress* progress,
                                            const ReadingPlan& plan) {
    // The form is settled from the start of the file before any block is cut: whether a CR ends
    // lines depends on the first 65,536 characters.
    PositionalReads start(input);
    const TextForm form = TextInput(start).form();
    const std::optional<std::uint64_t> size = input.size();
    if (form.encoding != TextForm::Encoding::EightBit || !size)
        return std::nullopt;
    SideBySideBlocks blocks(input, form, *size, decodeBlock, plan.takenSize(), plan.workers,
                            plan.blockSize);
    return writeInOrder(blocks, output, progress, size);
}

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
    const detail::BlockDecoder decodeBlock = detail::blockDecoderFor(path);
    if (plan.way != ReadingPlan::Way::SideBySide)
        return convertLines(input, output, decodeBlock, progress, plan);
    if (const std::optional<DumpCounts> counts =
            convertSideBySide(input, output, decodeBlock, progress, plan))
        return *counts;
    // The start was read at offsets, after which read() may go on anywhere: the text is read
    // again from its start, at offsets too.
    PositionalReads fromStart(input);
    return convertLines(fromStart, output, decodeBlock, progress, plan);
}

} // namespace vorel
