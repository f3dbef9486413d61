#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/Interruption.h"
#include "platform/posix/PosixError.h"
#include "platform/posix/PosixInputFile.h"
#include "platform/posix/PosixTargets.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel {

namespace {

std::optional<FileIdentity> identityOfInput(const InputFile& input) {
    if (const auto* posix = dynamic_cast<const PosixInputFile*>(&input))
        return posix->identity();
    struct stat info;
    if (input.path() == kStandardInputName || ::stat(input.path().c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> identityOfRegular(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

} // namespace

std::unique_ptr<InputFile> PosixFileSystem::openRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | kBinary);
    if (fd < 0)
        throw posixError(errno, path);
    auto file = std::make_unique<PosixInputFile>(fd, path);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw posixError(errno, path);
    // A folder opens for reading on POSIX; on Windows it does not.
    if (S_ISDIR(info.st_mode))
        throw posixError(EISDIR, path);
    file->refuseIfHeldForWriting();
    return file;
}

std::unique_ptr<InputFile> PosixFileSystem::openStandardInput() {
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw posixError(errno, kStandardInputName);
    return std::make_unique<PosixInputFile>(fd, kStandardInputName, PosixInputFile::Watch::Never);
}

bool PosixFileSystem::exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<FileIdentity> PosixFileSystem::identify(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

bool PosixFileSystem::isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileIdentity> PosixFileSystem::identifyStandardInput() {
    return identityOfRegular(STDIN_FILENO);
}

std::optional<FileIdentity> PosixFileSystem::identifyStandardOutput() {
    return identityOfRegular(STDOUT_FILENO);
}

std::unique_ptr<OutputTarget> PosixFileSystem::openOutput(const std::string& target,
                                                          const InputFile& input) {
    return openPosixTarget(target, identityOfInput(input), content_, flush_);
}

std::unique_ptr<OutputTarget> PosixFileSystem::openStandardOutput() {
    return openPosixStandardOutput(content_);
}

std::unique_ptr<FileSystem> makeNativeFileSystem(OutputContent content, Flush flush) {
    // Past a file size limit (RLIMIT_FSIZE) the system kills the writer with SIGXFSZ, leaving the
    // temporary file behind and saying nothing. Ignored, the signal turns into write() failing
    // with EFBIG, which the run reports as "Disk full" and cleans up after.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ended by a signal in mid-run (Ctrl+C, a kill, a logout), the program leaves no temporary
    // file behind: the file layer that makes them removes them.
    InterruptionCleanup::install();
    return std::make_unique<PosixFileSystem>(content, flush);
}

} // namespace vorel
