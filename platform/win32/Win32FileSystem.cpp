#include "platform/win32/Win32FileSystem.h"

#include "platform/win32/WideText.h"
#include "platform/win32/Win32ConsoleTarget.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Interruption.h"
#include "platform/win32/Win32Path.h"
#include "platform/win32/Win32Wildcards.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <windows.h>

namespace vorel {

namespace {

constexpr char kNotToATerminal[] = "The image is not written to a terminal";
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
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    // Closes once; the handle is gone whatever CloseHandle says, so it is never closed again.
    bool close() { return ::CloseHandle(release()) != FALSE; }

private:
    HANDLE handle_;
};

// Errors name `shownPath`, the file the user asked for, not a temporary name.
void writeAll(HANDLE handle, const void* data, std::size_t size, const std::string& shownPath) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD put = 0;
        if (!::WriteFile(handle, bytes, static_cast<DWORD>(std::min(size, kMostPerCall)), &put,
                         nullptr))
            throw win32Error(::GetLastError(), shownPath);
        // A synchronous write to a file moves every byte or fails, but be safe with a short one.
        if (put == 0)
            throw win32Error(ERROR_DISK_FULL, shownPath);
        bytes += put;
        size -= put;
    }
}

class Win32InputFile : public InputFile {
public:
    enum class Opened { ByName, AsStandardInput };
    Win32InputFile(HANDLE handle, std::string path, Opened opened = Opened::ByName)
        : handle_(handle), path_(std::move(path)),
          atOffsets_(opened == Opened::ByName && ::GetFileType(handle) == FILE_TYPE_DISK) {}

    std::size_t read(void* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!::ReadFile(handle_.get(), buffer, static_cast<DWORD>(std::min(size, kMostPerCall)),
                        &got, nullptr)) {
            // The writer of a pipe closing its end is the end of the input.
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE)
                return 0;
            throw win32Error(error, path_);
        }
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
    bool readsAtOffsets() const override { return atOffsets_; }
    // ReadFile with an offset: on a handle opened without FILE_FLAG_OVERLAPPED it returns once
    // the bytes are read, and the system takes concurrent calls one at a time.
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle_.get(), buffer, static_cast<DWORD>(std::min(size, kMostPerCall)),
                        &got, &at)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                return 0;
            throw win32Error(error, path_);
        }
        return got;
    }

private:
    Handle handle_;
    std::string path_;
    bool atOffsets_;
};

// A device, a pipe or the standard output: the image goes straight to it.
class DirectTarget : public OutputTarget, private OutputFile {
public:
    DirectTarget(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    OutputFile& file() override { return *this; }
    void commit() override {}
    const std::string& path() const override { return path_; }

private:
    void write(const void* data, std::size_t size) override {
        writeAll(handle_.get(), data, size, path_);
    }
    void close() override {
        if (!handle_.close())
            throw win32Error(::GetLastError(), path_);
    }

    Handle handle_;
    std::string path_;
};

// The image on its way, in a file of its own beside the target.
class TemporaryFile : public OutputFile {
public:
    TemporaryFile(HANDLE handle, std::wstring systemPath, std::string path, std::string shownPath)
        : pending_(systemPath, handle), systemPath_(std::move(systemPath)), path_(std::move(path)),
          shownPath_(std::move(shownPath)) {}

    void write(const void* data, std::size_t size) override {
        writeAll(pending_.handle(), data, size, shownPath_);
    }
    // With flushOnClose(), the data goes to the disk first; its failure is the write's.
    void close() override {
        if (flushOnClose_ && !::FlushFileBuffers(pending_.handle())) {
            const DWORD error = ::GetLastError();
            pending_.closeHandle();
            throw win32Error(error, shownPath_);
        }
        if (!pending_.closeHandle())
            throw win32Error(::GetLastError(), shownPath_);
    }
    const std::string& path() const override { return path_; }

    void flushOnClose() { flushOnClose_ = true; }
    PendingTemporary& pending() { return pending_; }
    const std::wstring& systemPath() const { return systemPath_; }

private:
    PendingTemporary pending_;
    std::wstring systemPath_;
    std::string path_;
    std::string shownPath_;
    bool flushOnClose_ = false;
};

// The folder part of `target`, kept as the user wrote it, with its separator.
std::string folderOf(const std::string& target) {
    const std::size_t separator = target.find_last_of("\\/:");
    return separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
}

// "~v" and six hex digits: an 8.3 name, so that it fits in whichever folder and file system the
// target fits in, however short the target's own name.
std::string temporaryName(unsigned long number, const char* extension) {
    char name[16];
    std::snprintf(name, sizeof name, "~v%06lx.%s", number & 0xffffff, extension);
    return name;
}

std::unique_ptr<TemporaryFile> createTemporaryBeside(const std::string& target) {
    const std::string folder = folderOf(target);
    // Another run picks another start; a name in use is skipped.
    const unsigned long start =
        static_cast<unsigned long>(::GetCurrentProcessId()) * 2654435761u + ::GetTickCount();
    for (unsigned long attempt = 0;; ++attempt) {
        const std::string path = folder + temporaryName(start + attempt, "tmp");
        std::wstring system = systemPath(path);
        // DELETE: an interruption marks the open file for deletion through this handle.
        const HANDLE handle = ::CreateFileW(system.c_str(), GENERIC_WRITE | DELETE, kShareMode,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return std::make_unique<TemporaryFile>(handle, std::move(system), path, target);
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            throw win32Error(error, target);
    }
}

// A file replaced through a temporary file beside it.
class ReplacingTarget : public OutputTarget {
public:
    ReplacingTarget(std::string target, std::unique_ptr<TemporaryFile> file)
        : target_(std::move(target)), systemTarget_(systemPath(target_)), file_(std::move(file)) {}
    ~ReplacingTarget() override {
        if (!committed_) {
            const std::wstring temporary = file_->systemPath();
            file_.reset(); // a file still open is closed before its removal
            ::DeleteFileW(temporary.c_str());
        }
    }

    OutputFile& file() override { return *file_; }
    void commit() override;
    const std::string& path() const override { return target_; }

private:
    void replaceExisting(DWORD attributes);

    std::string target_;
    std::wstring systemTarget_;
    std::unique_ptr<TemporaryFile> file_;
    bool committed_ = false;
};

// What a replaced file hands on to its successor beyond what ReplaceFileW carries: Wine's
// ReplaceFileW is a rename and keeps none of the old file's attributes.
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

void ReplacingTarget::commit() {
    const PendingTemporary::Replacing replacing(file_->pending());
    if (!replacing.allowed())
        throw win32Error(ERROR_OPERATION_ABORTED, target_);
    const DWORD attributes = ::GetFileAttributesW(systemTarget_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // WRITE_THROUGH: the call returns once the new name is on the disk, not just in the cache.
        if (!::MoveFileExW(file_->systemPath().c_str(), systemTarget_.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw win32Error(::GetLastError(), target_);
    } else {
        replaceExisting(attributes);
    }
    committed_ = true;
}

void ReplacingTarget::replaceExisting(DWORD attributes) {
    const std::wstring& temporary = file_->systemPath();
    if ((attributes & kCarriedAttributes) &&
        !::SetFileAttributesW(temporary.c_str(), attributes & kCarriedAttributes))
        throw win32Error(::GetLastError(), target_);
    // ReplaceFileW keeps the old file's attributes, security descriptor and creation time. With a
    // backup name its failures leave the old image whole, under its name or the backup's;
    // without one, a failure to move the new file in can leave the old one deleted.
    const std::wstring backup = temporary.substr(0, temporary.size() - 3) + L"old";
    if (::ReplaceFileW(systemTarget_.c_str(), temporary.c_str(), backup.c_str(), 0, nullptr,
                       nullptr)) {
        ::DeleteFileW(backup.c_str());
        return;
    }
    const DWORD error = ::GetLastError();
    switch (error) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        // The old image went to the backup name and the new one could not follow: it goes back.
        ::MoveFileExW(backup.c_str(), systemTarget_.c_str(), MOVEFILE_REPLACE_EXISTING);
        [[fallthrough]];
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        // Each means the target is in another program's hands, which is what the user can act on.
        throw win32Error(ERROR_ACCESS_DENIED, target_);
    default:
        throw win32Error(error, target_);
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

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) |
                            information.nFileIndexLow};
}

// What the system says of a disk file or folder; nullopt for a device, a pipe, or nothing there.
std::optional<BY_HANDLE_FILE_INFORMATION> diskFileInformation(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        ::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return information;
}

std::optional<BY_HANDLE_FILE_INFORMATION> diskFileInformation(const std::string& path) {
    try {
        // No access asked: a file open in another program, even one that shares nothing, and a
        // folder (with BACKUP_SEMANTICS) still answer.
        const Handle file(::CreateFileW(
            systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return diskFileInformation(file.get());
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Whether `target` names the console as the system resolves it: CON (which GetFullPathNameW makes
// "\\.\CON" in any folder), CONOUT$, CONIN$. A process without a console cannot open them
// (ERROR_INVALID_HANDLE), and an image is refused there as on a console.
bool namesConsole(const std::string& target) {
    std::wstring full;
    try {
        full = fullPathAsShown(toUtf16(target));
    } catch (const Error&) {
        return false;
    }
    const std::wstring name = full.substr(full.find_last_of(L"\\/:") + 1);
    for (const wchar_t* console : {L"CON", L"CONOUT$", L"CONIN$"})
        if (::CompareStringOrdinal(name.c_str(), -1, console, -1, TRUE) == CSTR_EQUAL)
            return true;
    return false;
}

std::optional<FileIdentity> identityOfStandard(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    if (const std::optional<BY_HANDLE_FILE_INFORMATION> information = diskFileInformation(handle))
        return information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                   ? std::nullopt
                   : std::optional<FileIdentity>(identityOf(*information));
    // Wine answers GetFileInformationByHandle for a file that the program was started with as a
    // standard stream with ERROR_INVALID_HANDLE, but gives its identity as FileIdInfo: the same
    // volume serial (in its low 32 bits) and file index (in the low 64 bits of the id).
    FILE_ID_INFO id;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        ::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id))
        return std::nullopt;
    std::uint64_t index = 0;
    std::memcpy(&index, id.FileId.Identifier, sizeof index);
    return FileIdentity{id.VolumeSerialNumber & 0xffffffffu, index};
}

} // namespace

std::unique_ptr<InputFile> Win32FileSystem::openRead(const std::string& path) {
    const HANDLE handle = ::CreateFileW(systemPath(path).c_str(), GENERIC_READ, kShareMode, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw win32Error(::GetLastError(), path);
    return std::make_unique<Win32InputFile>(handle, path);
}

std::unique_ptr<InputFile> Win32FileSystem::openStandardInput() {
    return std::make_unique<Win32InputFile>(duplicateStandard(STD_INPUT_HANDLE, kStandardInputName),
                                            kStandardInputName,
                                            Win32InputFile::Opened::AsStandardInput);
}

bool Win32FileSystem::exists(const std::string& path) {
    try {
        return ::GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (const Error&) {
        return false; // no name that does not convert can exist
    }
}

std::unique_ptr<OutputTarget> Win32FileSystem::openOutput(const std::string& target,
                                                          const InputFile&) {
    // Opening the target for writing with the sharing an output gets fails where creating it
    // would: on the open input itself (which allows no writer), on a file another program holds,
    // on a folder. The file is opened as it is and, unless it is no disk file, closed unchanged.
    Handle existing(::CreateFileW(systemPath(target).c_str(), GENERIC_WRITE, kShareMode, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing.valid()) {
        const DWORD error = ::GetLastError();
        if (content_ == OutputContent::Image && namesConsole(target))
            throw Error(code::kAccessDenied, kNotToATerminal, target);
        if (error != ERROR_FILE_NOT_FOUND)
            throw win32Error(error, target);
    } else if (::GetFileType(existing.get()) != FILE_TYPE_DISK) {
        // NUL, a COM port, a pipe: nothing to replace, and no rename onto it would work. A
        // console takes a dump, never an image.
        if (content_ == OutputContent::Image && leadsToConsole(existing.get(), systemPath(target)))
            throw Error(code::kAccessDenied, kNotToATerminal, target);
        return std::make_unique<DirectTarget>(existing.release(), target);
    } else {
        // Windows refuses to replace a read-only file, but Wine run by root replaces it all the
        // same: the attribute is checked here so that both refuse alike.
        BY_HANDLE_FILE_INFORMATION information;
        if (!::GetFileInformationByHandle(existing.get(), &information))
            throw win32Error(::GetLastError(), target);
        if (information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            throw win32Error(ERROR_ACCESS_DENIED, target);
    }
    std::unique_ptr<TemporaryFile> temporary = createTemporaryBeside(target);
    // A file that replaces another goes to the disk before it does; a new one when asked.
    if (existing.valid() || flush_ == Flush::Always)
        temporary->flushOnClose();
    if (existing.valid())
        existing.close();
    return std::make_unique<ReplacingTarget>(target, std::move(temporary));
}

std::optional<FileIdentity> Win32FileSystem::identify(const std::string& path) {
    std::optional<BY_HANDLE_FILE_INFORMATION> information = diskFileInformation(path);
    if (!information)
        return std::nullopt;
    return identityOf(*information);
}

bool Win32FileSystem::isRegularFile(const std::string& path) {
    std::optional<BY_HANDLE_FILE_INFORMATION> information = diskFileInformation(path);
    return information && !(information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path in the system's own form ("\\?\", "\\.\") is taken as written, dots and all; a name
// that is no valid text is left for the run to report when it opens it.
std::string Win32FileSystem::resolvedPath(const std::string& path) {
    if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0)
        return path;
    try {
        return toUtf8(fullPathAsShown(toUtf16(path)));
    } catch (const Error&) {
        return path;
    }
}

std::optional<FileIdentity> Win32FileSystem::identifyStandardInput() {
    return identityOfStandard(STD_INPUT_HANDLE);
}

std::optional<FileIdentity> Win32FileSystem::identifyStandardOutput() {
    return identityOfStandard(STD_OUTPUT_HANDLE);
}

std::optional<std::vector<std::string>> Win32FileSystem::expandWildcards(const std::string& input) {
    return expandWin32Wildcards(input);
}

std::unique_ptr<OutputTarget> Win32FileSystem::openStandardOutput() {
    Handle handle(duplicateStandard(STD_OUTPUT_HANDLE, kStandardOutputName));
    if (content_ == OutputContent::Image && leadsToConsole(handle.get(), {}))
        throw Error(code::kAccessDenied, kNotToATerminal, kStandardOutputName);
    return std::make_unique<DirectTarget>(handle.release(), kStandardOutputName);
}

std::unique_ptr<FileSystem> makeNativeFileSystem(OutputContent content, Flush flush) {
    // Ended from its console in mid-run (Ctrl+C, a closed window, a logoff), the program leaves no
    // temporary file behind: the file layer that makes them removes them.
    installInterruptionCleanup();
    return std::make_unique<Win32FileSystem>(content, flush);
}

} // namespace vorel
