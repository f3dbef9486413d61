#pragma once

#include "platform/FileSystem.h"

namespace vorel {

// Files on Win32 through the 8-bit ("A") functions: paths are bytes in the system's code page,
// passed on unchanged. Every file is opened with FILE_SHARE_READ alone, so that while it is open
// other programs may read it but neither write nor delete it.
class Win32FileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    bool exists(const std::string& path) override;
    void checkReplaceable(const std::string& target, const InputFile& input) override;
    std::unique_ptr<OutputFile> createTemporaryBeside(const std::string& target) override;
    void replace(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) noexcept override;
    std::string_view folderSeparators() const override { return "\\:"; }
};

} // namespace vorel
