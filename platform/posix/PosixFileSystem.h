#pragma once

#include "platform/FileSystem.h"

namespace vorel {

// Files on POSIX, with the system's errors read the way a Windows user reads them (see
// posixErrorCode). POSIX has no share modes; the one sharing rule that can bite, writing the
// image over the open dump text, is caught by comparing the two files' identities.
class PosixFileSystem : public FileSystem {
public:
    explicit PosixFileSystem(OutputContent content = OutputContent::Image,
                             Flush flush = Flush::BeforeReplacing)
        : content_(content), flush_(flush) {}

    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<InputFile> openStandardInput() override;
    bool exists(const std::string& path) override;
    std::optional<FileIdentity> identify(const std::string& path) override;
    bool isRegularFile(const std::string& path) override;
    std::optional<FileIdentity> identifyStandardInput() override;
    std::optional<FileIdentity> identifyStandardOutput() override;
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override;
    std::unique_ptr<OutputTarget> openStandardOutput() override;
    std::string_view folderSeparators() const override { return "/"; }

private:
    OutputContent content_;
    Flush flush_;
};

} // namespace vorel
