#include "platform/win32/Win32FileSystem.h"

#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <windows.h>

namespace vorel {

namespace {

// Others may read a file while the program has it open, but neither write nor delete it.
constexpr DWORD kShareMode = FILE_SHARE_READ;
// The most one ReadFile or WriteFile call is asked to move: its count is a DWORD.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    // Closes once; the handle is gone whatever CloseHandle says, so it is never closed again.
    bool close() {
        const BOOL closed = ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE handle_;
};

class Win32InputFile : public InputFile {
public:
    Win32InputFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    std::size_t read(void* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!::ReadFile(handle_.get(), buffer, static_cast<DWORD>(std::min(size, kMostPerCall)),
                        &got, nullptr))
            throw win32Error(::GetLastError(), path_);
        return got;
    }
    void close() override {
        if (!handle_.close())
            throw win32Error(::GetLastError(), path_);
    }
    const std::string& path() const override { return path_; }
    std::optional<std::uint64_t> size() const override {
        LARGE_INTEGER size;
        if (::GetFileType(handle_.get()) != FILE_TYPE_DISK ||
            !::GetFileSizeEx(handle_.get(), &size))
            return std::nullopt;
        return static_cast<std::uint64_t>(size.QuadPart);
    }

private:
    Handle handle_;
    std::string path_;
};

class Win32OutputFile : public OutputFile {
public:
    // Errors name `shownPath`, the file the user asked for, not the temporary name.
    Win32OutputFile(HANDLE handle, std::string path, std::string shownPath)
        : handle_(handle), path_(std::move(path)), shownPath_(std::move(shownPath)) {}

    void write(const void* data, std::size_t size) override {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            DWORD put = 0;
            if (!::WriteFile(handle_.get(), bytes, static_cast<DWORD>(std::min(size, kMostPerCall)),
                             &put, nullptr))
                throw win32Error(::GetLastError(), shownPath_);
            // A synchronous write to a file moves every byte or fails, but be safe with a short
            // one.
            if (put == 0)
                throw win32Error(ERROR_DISK_FULL, shownPath_);
            bytes += put;
            size -= put;
        }
    }
    void close() override {
        if (!handle_.close())
            throw win32Error(::GetLastError(), shownPath_);
    }
    const std::string& path() const override { return path_; }

private:
    Handle handle_;
    std::string path_;
    std::string shownPath_;
};

// A name in the target's folder that no other run picks at the same moment. It does not grow
// with the target's own name, so that any target whose path fits has a temporary name that fits.
std::string temporaryName(const std::string& target, unsigned attempt) {
    const std::size_t separator = target.find_last_of("\\/:");
    const std::string folder =
        separator == std::string::npos ? "" : target.substr(0, separator + 1);
    char name[64];
    std::snprintf(name, sizeof name, "~vorel-%lx-%lx-%x.tmp",
                  static_cast<unsigned long>(::GetCurrentProcessId()),
                  static_cast<unsigned long>(::GetTickCount() & 0xffffff), attempt);
    return folder + name;
}

// A file replaced through a temporary file beside it.
class ReplacingTarget : public OutputTarget {
public:
    ReplacingTarget(std::string target, std::unique_ptr<Win32OutputFile> file)
        : target_(std::move(target)), file_(std::move(file)), temporary_(file_->path()) {}
    ~ReplacingTarget() override {
        if (!committed_) {
            file_.reset(); // a file still open is closed before its removal
            ::DeleteFileA(temporary_.c_str());
        }
    }

    OutputFile& file() override { return *file_; }
    void commit() override {
        // WRITE_THROUGH: the call returns once the new name is on the disk, not just in the cache.
        if (!::MoveFileExA(temporary_.c_str(), target_.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw win32Error(::GetLastError(), target_);
        committed_ = true;
    }
    const std::string& path() const override { return target_; }

private:
    std::string target_;
    std::unique_ptr<Win32OutputFile> file_;
    std::string temporary_;
    bool committed_ = false;
};

// Standard output, written straight to.
class DirectTarget : public OutputTarget {
public:
    DirectTarget(HANDLE handle, std::string path) : file_(handle, path, path), path_(path) {}

    OutputFile& file() override { return file_; }
    void commit() override {}
    const std::string& path() const override { return path_; }

private:
    Win32OutputFile file_;
    std::string path_;
};

void checkReplaceable(const std::string& target) {
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // Nothing to replace; a missing folder shows when the image is created.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return;
        throw win32Error(error, target);
    }
    // Windows refuses to replace a read-only file, but Wine run by root replaces it all the same:
    // the attribute is checked here so that both refuse alike.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        throw win32Error(ERROR_ACCESS_DENIED, target);
    // Opening the file for writing with the sharing an output gets fails where creating it would:
    // on the open input itself (which allows no writer) and on a file another program holds.
    // The file is opened as it is, and closed unchanged.
    Handle probe(::CreateFileA(target.c_str(), GENERIC_WRITE, kShareMode, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (probe.get() == INVALID_HANDLE_VALUE)
        throw win32Error(::GetLastError(), target);
}

std::unique_ptr<Win32OutputFile> createTemporaryBeside(const std::string& target) {
    for (unsigned attempt = 0;; ++attempt) {
        const std::string path = temporaryName(target, attempt);
        const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, kShareMode, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32OutputFile>(handle, path, target);
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            throw win32Error(error, target);
    }
}

// A handle of our own on a standard stream, so that closing it leaves the stream open.
HANDLE duplicateStandard(DWORD which, const char* name) {
    HANDLE duplicate = INVALID_HANDLE_VALUE;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, ::GetStdHandle(which), process, &duplicate, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        throw win32Error(::GetLastError(), name);
    return duplicate;
}

} // namespace

std::unique_ptr<InputFile> Win32FileSystem::openRead(const std::string& path) {
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, kShareMode, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw win32Error(::GetLastError(), path);
    return std::make_unique<Win32InputFile>(handle, path);
}

std::unique_ptr<InputFile> Win32FileSystem::openStandardInput() {
    return std::make_unique<Win32InputFile>(duplicateStandard(STD_INPUT_HANDLE, kStandardInputName),
                                            kStandardInputName);
}

bool Win32FileSystem::exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::unique_ptr<OutputTarget> Win32FileSystem::openOutput(const std::string& target,
                                                          const InputFile&) {
    checkReplaceable(target);
    return std::make_unique<ReplacingTarget>(target, createTemporaryBeside(target));
}

std::unique_ptr<OutputTarget> Win32FileSystem::openStandardOutput() {
    return std::make_unique<DirectTarget>(duplicateStandard(STD_OUTPUT_HANDLE, kStandardOutputName),
                                          kStandardOutputName);
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<Win32FileSystem>();
}

} // namespace vorel
