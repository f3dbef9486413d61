#pragma once

#include "platform/FileSystem.h"

namespace vorel {

// Files on Win32 through the 8-bit ("A") functions: paths are bytes in the system's code page,
// passed on unchanged. Every file is opened with FILE_SHARE_READ alone, so that while it is open
// other programs may read it but neither write nor delete it.
class Win32FileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<InputFile> openStandardInput() override;
    bool exists(const std::string& path) override;
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override;
    std::unique_ptr<OutputTarget> openStandardOutput() override;
    std::string_view folderSeparators() const override { return "\\:"; }
};

} // namespace vorel
