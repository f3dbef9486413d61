#pragma once

#include "platform/FileSystem.h"

namespace vorel {

// Files on Win32 through the wide ("W") functions: paths are UTF-8 inside the program and UTF-16
// at each call, long ones with the "\\?\" prefix. Every file is opened with FILE_SHARE_READ
// alone, so that while it is open other programs may read it but neither write nor delete it.
// A target that is a disk file is replaced through a temporary file beside it (removed on Ctrl+C
// too), keeping its attributes; any other (NUL, a COM port, a pipe) is written straight to. A
// console, however it is named or reached, takes no image (OutputContent::Image), only a dump.
class Win32FileSystem : public FileSystem {
public:
    explicit Win32FileSystem(OutputContent content = OutputContent::Image,
                             Flush flush = Flush::BeforeReplacing)
        : content_(content), flush_(flush) {}

    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<InputFile> openStandardInput() override;
    bool exists(const std::string& path) override;
    std::optional<FileIdentity> identify(const std::string& path) override;
    bool isRegularFile(const std::string& path) override;
    std::string resolvedPath(const std::string& path) override;
    std::optional<FileIdentity> identifyStandardInput() override;
    std::optional<FileIdentity> identifyStandardOutput() override;
    std::optional<std::vector<std::string>> expandWildcards(const std::string& input) override;
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override;
    std::unique_ptr<OutputTarget> openStandardOutput() override;
    std::string_view folderSeparators() const override { return "\\/:"; }

private:
    OutputContent content_;
    Flush flush_;
};

} // namespace vorel
