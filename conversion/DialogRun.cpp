/*
 * Runs one desktop conversion in either direction through one routine: it asks for the input path,
 * opens it as a Job, asks for the output path with the Job's proposed name, opens the output
 * target and lets the Job write an image or a dump. An unanswered question returns a
 * default-constructed JobResult.
 */
#include "conversion/DialogRun.h"

namespace vorel {

namespace {

enum class Output { Image, Dump };

JobResult runWithDialogs(Dialogs& dialogs, FileSystem& files, const Settings& settings,
                         Output output) {
    const std::optional<std::string> inputPath = dialogs.askInputPath();
    if (!inputPath)
        return {};
    Job job(files, *inputPath);
    // For a dump the image's length is checked before the second question, so an image of no
    // multiple of 16 bytes fails with nothing created.
    if (output == Output::Dump)
        job.checkImageLength();
    const std::optional<std::string> outputPath = dialogs.askOutputPath(
        output == Output::Dump ? job.dumpName() : job.imageName(), *inputPath);
    if (!outputPath)
        return {};
    // An existing output is replaced without a question, unless writing it would fail anyway.
    std::unique_ptr<OutputTarget> target = files.openOutput(*outputPath, job.input());
    return output == Output::Dump ? job.writeDump(std::move(target), settings)
                                  : job.writeImage(std::move(target), settings);
}

} // namespace

JobResult runConversion(Dialogs& dialogs, FileSystem& files, const Settings& settings) {
    return runWithDialogs(dialogs, files, settings, Output::Image);
}

JobResult runDumpWriting(Dialogs& dialogs, FileSystem& files, const Settings& settings) {
    return runWithDialogs(dialogs, files, settings, Output::Dump);
}

} // namespace vorel
