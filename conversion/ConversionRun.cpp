#include "conversion/ConversionRun.h"

#include "conversion/DumpConverter.h"
#include "conversion/OutputName.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"

namespace vorel {

namespace {

// The image while it is being written: removed on every way out but commit().
class PendingImage {
public:
    PendingImage(FileSystem& files, const std::string& target)
        : files_(files), target_(target), file_(files.createTemporaryBeside(target)) {}
    ~PendingImage() {
        if (file_) {
            file_.reset(); // a file still open is closed before its removal
            files_.remove(temporaryPath_);
        }
    }
    PendingImage(const PendingImage&) = delete;
    PendingImage& operator=(const PendingImage&) = delete;

    OutputFile& file() { return *file_; }

    void commit() {
        file_->close();
        files_.replace(temporaryPath_, target_);
        file_.reset();
    }

private:
    FileSystem& files_;
    std::string target_;
    std::unique_ptr<OutputFile> file_;
    std::string temporaryPath_ = file_->path();
};

} // namespace

RunOutcome runConversion(Dialogs& dialogs, FileSystem& files, DecoderPath decoder) {
    const std::optional<std::string> inputPath = dialogs.askInputPath();
    if (!inputPath)
        return RunOutcome::Cancelled;
    std::unique_ptr<InputFile> input = files.openRead(*inputPath);

    const std::optional<std::string> outputPath = dialogs.askOutputPath(
        proposedOutputName(*inputPath, files.folderSeparators()), *inputPath);
    if (!outputPath)
        return RunOutcome::Cancelled;

    // An existing output is replaced without a question, unless writing it would fail anyway.
    files.checkReplaceable(*outputPath, *input);
    PendingImage image(files, *outputPath);
    {
        BufferedWriter writer(image.file());
        try {
            convertDump(*input, writer, decoder);
        } catch (const Error& error) {
            if (error.path().empty())
                throw error.withPath(*inputPath);
            throw;
        }
    }
    input->close();
    image.commit();
    return RunOutcome::Converted;
}

} // namespace vorel
