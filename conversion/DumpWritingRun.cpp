/*
 * Writes a dump from an image chosen through the dialogs. The input is opened and its length
 * checked before the output question, and the proposed name comes from the input path. The output
 * target is then filled through detail::writeTarget, with writeDump producing the text. Either
 * question left unanswered returns Cancelled.
 */
#include "conversion/DumpWritingRun.h"

#include "conversion/OutputName.h"
#include "conversion/TargetWriting.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"

namespace vorel {

RunOutcome runDumpWriting(Dialogs& dialogs, FileSystem& files, LineEnding ending,
                          DecoderPath encoder, Progress* progress, DumpCounts* counts) {
    const std::optional<std::string> inputPath = dialogs.askInputPath();
    if (!inputPath)
        return RunOutcome::Cancelled;
    std::unique_ptr<InputFile> input = files.openRead(*inputPath);
    // When the size is not known beforehand, writeDump checks the length at the end instead; this
    // error carries the input's path.
    if (const std::optional<std::uint64_t> size = input->size(); size && *size % 16 != 0)
        throw imageLengthError(*size).withPath(*inputPath);

    const std::optional<std::string> outputPath =
        dialogs.askOutputPath(proposedDumpName(*inputPath, files.folderSeparators()), *inputPath);
    if (!outputPath)
        return RunOutcome::Cancelled;

    const std::unique_ptr<OutputTarget> target = files.openOutput(*outputPath, *input);
    return detail::writeTarget(
        *input, *inputPath, *target, counts,
        [&](BufferedWriter& writer) {
            return writeDump(*input, writer, ending, encoder, progress);
        },
        [](const Error&) {});
}

} // namespace vorel
