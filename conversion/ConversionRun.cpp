#include "conversion/ConversionRun.h"

#include "conversion/DumpConverter.h"
#include "conversion/OutputName.h"
#include "conversion/TargetWriting.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"

namespace vorel {

namespace {

// A dump that breaks the format may only have been cut or rewritten while it was read (a line
// cut short where the file ended for a moment): the change is the cause, and is what is said.
// Another failure to close it adds nothing to the format error.
void reportChangeFirst(InputFile& input) {
    try {
        input.close();
    } catch (const Error& closing) {
        if (closing.code() == code::kSharingViolation)
            throw;
    }
}

} // namespace

RunOutcome runConversion(Dialogs& dialogs, FileSystem& files, DecoderPath decoder,
                         Progress* progress, DumpCounts* counts, const ReadingOptions& reading) {
    const std::optional<std::string> inputPath = dialogs.askInputPath();
    if (!inputPath)
        return RunOutcome::Cancelled;
    std::unique_ptr<InputFile> input = files.openRead(*inputPath);

    const std::optional<std::string> outputPath =
        dialogs.askOutputPath(proposedOutputName(*inputPath, files.folderSeparators()), *inputPath);
    if (!outputPath)
        return RunOutcome::Cancelled;

    // An existing output is replaced without a question, unless writing it would fail anyway.
    const std::unique_ptr<OutputTarget> target = files.openOutput(*outputPath, *input);
    return detail::writeTarget(
        *input, *inputPath, *target, counts,
        [&](BufferedWriter& writer) {
            return convertDump(*input, writer, decoder, progress, planReading(*input, reading));
        },
        [&](const Error& error) {
            if (error.code() == 0)
                reportChangeFirst(*input);
        });
}

} // namespace vorel
