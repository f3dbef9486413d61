#include "platform/posix/PosixInputFile.h"

#include "platform/posix/PosixError.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>

namespace vorel {

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool unchanged(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
           before.st_size == after.st_size && sameTime(before.st_mtim, after.st_mtim) &&
           sameTime(before.st_ctim, after.st_ctim);
}

} // namespace

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

PosixInputFile::PosixInputFile(int fd, std::string path, Watch watch)
    : fd_(fd), path_(std::move(path)) {
    struct stat info;
    if (watch == Watch::IfRegular && ::fstat(fd_.get(), &info) == 0 && S_ISREG(info.st_mode))
        opened_ = info;
}

std::size_t PosixInputFile::read(void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw posixError(errno, path_);
    }
}

std::size_t PosixInputFile::readAt(void* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw posixError(errno, path_);
    }
}

void PosixInputFile::close() {
    if (opened_) {
        struct stat now;
        if (::fstat(fd_.get(), &now) == 0 && !unchanged(*opened_, now)) {
            fd_.close();
            throw Error(code::kSharingViolation, "The dump changed while it was being read", path_);
        }
    }
    if (fd_.close() != 0)
        throw posixError(errno, path_);
}

std::optional<std::uint64_t> PosixInputFile::size() const {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<FileIdentity> PosixInputFile::identity() const {
    if (opened_)
        return identityOf(*opened_);
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

void PosixInputFile::refuseIfHeldForWriting() const {
#if defined(F_SETLEASE) && defined(F_SETSIG)
    if (!opened_)
        return;
    // Should a writer open the file in the moment the lease is held, the system signals the
    // holder; SIGURG, ignored by default, keeps that from ending the program (SIGIO would).
    ::fcntl(fd_.get(), F_SETSIG, SIGURG);
    if (::fcntl(fd_.get(), F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd_.get(), F_SETLEASE, F_UNLCK);
        return;
    }
    // EAGAIN: open for writing somewhere. Anything else (not the owner, a file system without
    // leases) says nothing either way.
    if (errno == EAGAIN)
        throw Error::fromCode(code::kSharingViolation, path_);
#endif
}

} // namespace vorel
