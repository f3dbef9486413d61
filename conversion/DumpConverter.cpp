#include "conversion/DumpConverter.h"

#include "conversion/DecodeLines.h"
#include "conversion/LineDecoder.h"
#include "conversion/LineReader.h"
#include "conversion/ParallelReading.h"
#include "conversion/ReadingPlan.h"
#include "conversion/RunDecoder.h"
#include "platform/Error.h"

#include <algorithm>
#include <memory>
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

// Reads the text sequentially, a read at a time, and decodes it line by line. `fromStart`: the
// start was read at offsets, after which read() may go on anywhere: the text is read again from
// its start, at offsets too.
class SequentialDecoding : public detail::Steps {
public:
    SequentialDecoding(InputFile& input, BufferedWriter& output, detail::RunDecoder decodeRun,
                       Progress* progress, const Reading& plan, bool fromStart)
        : fromStart_(fromStart ? std::make_unique<PositionalReads>(input) : nullptr),
          text_(fromStart_ ? *fromStart_ : input, plan.readSize),
          reader_(progress
                      ? static_cast<TextSource&>(watched_.emplace(text_, *progress, input.size()))
                      : text_),
          output_(output), decodeRun_(decodeRun) {}

    bool step() override {
        if (const std::optional<LineFault> fault =
                decodeLines(reader_, output_, decodeRun_, counts_,
                            std::max<std::uint64_t>(reader_.piecesTaken(), 1)))
            throwLineError(*fault);
        if (!reader_.ended())
            return true;
        output_.flush();
        return false;
    }
    const DumpCounts& counts() const override { return counts_; }

private:
    std::unique_ptr<PositionalReads> fromStart_;
    SequentialText text_;
    std::optional<ProgressText> watched_;
    LineReader reader_;
    BufferedWriter& output_;
    detail::RunDecoder decodeRun_;
    DumpCounts counts_;
};

// Writes the images of the chunks in the file's order, a chunk a step, telling the frame of each
// chunk and asking it before each whether to stop, as ProgressText does for the text; a bad
// line's number counts the lines of the chunks before its own.
class ParallelDecoding : public detail::Steps {
public:
    ParallelDecoding(InputFile& input, BufferedWriter& output, const TextForm& form,
                     std::uint64_t size, detail::RunDecoder decodeRun, Progress* progress,
                     const Reading& plan)
        : chunks_(input, form, size, decodeRun, plan.chunkSize(), plan.workers, plan.readSize),
          output_(output), progress_(progress), size_(size) {}

    bool step() override {
        if (progress_ && progress_->stopRequested())
            throw ConversionCancelled{};
        const DecodedChunk* chunk = chunks_.next();
        if (!chunk)
            return finish();
        if (chunk->fault)
            throwLineError({linesBefore_ + chunk->fault->line, chunk->fault->image});
        chunk->image.writeTo(output_);
        linesBefore_ += chunk->lines;
        counts_.dataLines += chunk->counts.dataLines;
        counts_.zeroBlockLines += chunk->counts.zeroBlockLines;
        counts_.blankLines += chunk->counts.blankLines;
        counts_.imageBytes += chunk->counts.imageBytes;
        if (progress_)
            progress_->update(chunk->fileEnd, size_);
        if (chunk->endsInput)
            return finish();
        return true;
    }
    const DumpCounts& counts() const override { return counts_; }

private:
    bool finish() {
        output_.flush();
        return false;
    }

    ParallelChunks chunks_;
    BufferedWriter& output_;
    Progress* progress_;
    std::uint64_t size_;
    std::uint64_t linesBefore_ = 0;
    DumpCounts counts_;
};

} // namespace

std::unique_ptr<detail::Steps> detail::startDecoding(InputFile& input, BufferedWriter& output,
                                                     DecoderPath path, Progress* progress,
                                                     const Reading& plan) {
    const detail::RunDecoder decodeRun = detail::runDecoderFor(path);
    if (plan.way != Reading::Way::Parallel)
        return std::make_unique<SequentialDecoding>(input, output, decodeRun, progress, plan,
                                                    false);
    // The form is settled from the start of the file before any chunk is cut: whether a CR ends
    // lines depends on the first 65,536 characters. Parallel where the text is 8-bit.
    PositionalReads start(input);
    const TextForm form = TextInput(start).form();
    const std::optional<std::uint64_t> size = input.size();
    if (form.encoding == TextForm::Encoding::EightBit && size)
        return std::make_unique<ParallelDecoding>(input, output, form, *size, decodeRun, progress,
                                                  plan);
    return std::make_unique<SequentialDecoding>(input, output, decodeRun, progress, plan, true);
}

DumpCounts convertDump(InputFile& input, BufferedWriter& output, DecoderPath path,
                       Progress* progress) {
    return convertDump(input, output, path, progress, planReading(input));
}

DumpCounts convertDump(InputFile& input, BufferedWriter& output, DecoderPath path,
                       Progress* progress, const Reading& plan) {
    const std::unique_ptr<detail::Steps> steps =
        detail::startDecoding(input, output, path, progress, plan);
    while (steps->step()) {
    }
    return steps->counts();
}

} // namespace vorel
