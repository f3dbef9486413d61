#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/Interruption.h"
#include "platform/posix/PosixError.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel {

namespace {

// POSIX draws no line between text and binary files; O_BINARY exists where it does.
#ifdef O_BINARY
constexpr int kBinary = O_BINARY;
#else
constexpr int kBinary = 0;
#endif

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes once; the descriptor is gone whatever close() says, so it is never closed again.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

class PosixInputFile : public InputFile {
public:
    PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    std::size_t read(void* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw posixError(errno, path_);
        }
    }
    void close() override {
        if (fd_.close() != 0)
            throw posixError(errno, path_);
    }
    const std::string& path() const override { return path_; }
    std::optional<std::uint64_t> size() const override {
        struct stat info;
        if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }
    int descriptor() const { return fd_.get(); }

private:
    Descriptor fd_;
    std::string path_;
};

class PosixOutputFile : public OutputFile {
public:
    // Errors name `shownPath`, the file the user asked for, not the temporary name. `holes`: the
    // file is a regular one of ours, in which skipped zeros may be left as holes.
    PosixOutputFile(int fd, std::string path, std::string shownPath, bool holes = false)
        : fd_(fd), path_(std::move(path)), shownPath_(std::move(shownPath)) {
        struct stat info;
        if (holes && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_blksize > 0)
            holeBlock_ = static_cast<std::size_t>(info.st_blksize);
    }

    void write(const void* data, std::size_t size) override {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t put = ::write(fd_.get(), bytes, size);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EPIPE && endOnBrokenPipe_)
                    endByBrokenPipe();
                throw posixError(errno, shownPath_);
            }
            bytes += put;
            size -= static_cast<std::size_t>(put);
        }
    }
    void close() override {
        if (fd_.close() != 0)
            throw posixError(errno, shownPath_);
    }
    const std::string& path() const override { return path_; }
    void endOnBrokenPipe() { endOnBrokenPipe_ = true; }

    std::size_t holeBlockSize() const override { return holeBlock_; }
    // Seeking past the end and setting the size leaves the skipped blocks unallocated where the
    // file system can; where it cannot, it stores zeros, and the bytes are the same either way.
    void skipZeros(std::size_t size) override {
        if (holeBlock_ == 0) {
            OutputFile::skipZeros(size);
            return;
        }
        const off_t end = ::lseek(fd_.get(), static_cast<off_t>(size), SEEK_CUR);
        if (end < 0)
            throw posixError(errno, shownPath_);
        while (::ftruncate(fd_.get(), end) != 0)
            if (errno != EINTR)
                throw posixError(errno, shownPath_);
    }

private:
    Descriptor fd_;
    std::string path_;
    std::string shownPath_;
    bool endOnBrokenPipe_ = false;
    std::size_t holeBlock_ = 0;
};

// A name no other run picks at the same moment: the target's name, hidden, with a suffix.
std::string temporaryName(const std::string& target, unsigned attempt) {
    const std::size_t slash = target.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Leave room for the suffix within the system's limit on a name's length.
    const std::string name = target.substr(nameStart, 200);
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lx.%llx.%u.tmp", static_cast<unsigned long>(::getpid()),
                  ticks & 0xffffffffull, attempt);
    return target.substr(0, nameStart) + "." + name + suffix;
}

// The image replaces the file a symbolic link points to, and the link stays: writing the path
// the user chose has always gone through the link.
std::string resolveLink(const std::string& target) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    char* resolved = ::realpath(target.c_str(), nullptr);
    if (!resolved)
        return target;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

// A regular file replaced through a temporary file beside it.
class ReplacingTarget : public OutputTarget {
public:
    ReplacingTarget(std::string target, std::unique_ptr<PosixOutputFile> file)
        : target_(std::move(target)), file_(std::move(file)), temporary_(file_->path()) {}
    ~ReplacingTarget() override {
        if (!committed_) {
            file_.reset(); // a file still open is closed before its removal
            ::unlink(temporary_.c_str());
        }
    }

    OutputFile& file() override { return *file_; }
    void commit() override {
        if (::rename(temporary_.c_str(), resolveLink(target_).c_str()) != 0)
            throw posixError(errno, target_);
        committed_ = true;
    }
    const std::string& path() const override { return target_; }

private:
    std::string target_;
    std::unique_ptr<PosixOutputFile> file_;
    std::string temporary_;
    bool committed_ = false;
};

// Standard output, written straight to.
class DirectTarget : public OutputTarget {
public:
    DirectTarget(int fd, std::string path) : file_(fd, path, path), path_(std::move(path)) {
        file_.endOnBrokenPipe();
    }

    OutputFile& file() override { return file_; }
    void commit() override {}
    const std::string& path() const override { return path_; }

private:
    PosixOutputFile file_;
    std::string path_;
};

void checkReplaceable(const std::string& target, const InputFile& input) {
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return; // nothing to replace; a missing folder shows when the image is created
        throw posixError(errno, target);
    }
    if (S_ISDIR(info.st_mode))
        throw posixError(EISDIR, target);

    struct stat inputInfo;
    const auto* posixInput = dynamic_cast<const PosixInputFile*>(&input);
    const int found = posixInput ? ::fstat(posixInput->descriptor(), &inputInfo)
                                 : ::stat(input.path().c_str(), &inputInfo);
    if (found == 0 && inputInfo.st_dev == info.st_dev && inputInfo.st_ino == info.st_ino)
        throw Error::fromCode(code::kSharingViolation, target);

    // A file without any write bit is read-only even to root, who may write it all the same.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
        throw posixError(EACCES, target);
}

std::unique_ptr<PosixOutputFile> createTemporaryBeside(const std::string& target) {
    const std::string destination = resolveLink(target);
    for (unsigned attempt = 0;; ++attempt) {
        const std::string path = temporaryName(destination, attempt);
        // 0666 less the umask: the image gets the permissions of any newly created file.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | kBinary, 0666);
        if (fd >= 0)
            return std::make_unique<PosixOutputFile>(fd, path, target, true);
        if (errno != EEXIST || attempt == 100)
            throw posixError(errno, path).withPath(target);
    }
}

} // namespace

std::unique_ptr<InputFile> PosixFileSystem::openRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | kBinary);
    if (fd < 0)
        throw posixError(errno, path);
    auto file = std::make_unique<PosixInputFile>(fd, path);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw posixError(errno, path);
    // A folder opens for reading on POSIX; on Windows it does not.
    if (S_ISDIR(info.st_mode))
        throw posixError(EISDIR, path);
    return file;
}

std::unique_ptr<InputFile> PosixFileSystem::openStandardInput() {
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw posixError(errno, kStandardInputName);
    return std::make_unique<PosixInputFile>(fd, kStandardInputName);
}

bool PosixFileSystem::exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<FileIdentity> PosixFileSystem::identify(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

std::unique_ptr<OutputTarget> PosixFileSystem::openOutput(const std::string& target,
                                                          const InputFile& input) {
    checkReplaceable(target, input);
    return std::make_unique<ReplacingTarget>(target, createTemporaryBeside(target));
}

std::unique_ptr<OutputTarget> PosixFileSystem::openStandardOutput() {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw posixError(errno, kStandardOutputName);
    if (::isatty(fd) == 1) {
        ::close(fd);
        throw Error(code::kAccessDenied, "The image is not written to a terminal",
                    kStandardOutputName);
    }
    return std::make_unique<DirectTarget>(fd, kStandardOutputName);
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    // Past a file size limit (RLIMIT_FSIZE) the system kills the writer with SIGXFSZ, leaving the
    // temporary file behind and saying nothing. Ignored, the signal turns into write() failing
    // with EFBIG, which the run reports as "Disk full" and cleans up after.
    std::signal(SIGXFSZ, SIG_IGN);
    return std::make_unique<PosixFileSystem>();
}

} // namespace vorel
