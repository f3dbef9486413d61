#include "platform/posix/PosixOutputFile.h"

#include "platform/Error.h"
#include "platform/posix/Interruption.h"
#include "platform/posix/PosixError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel {

namespace {

// What a file system says when it will not extend a file by a seek and a new size (some FUSE and
// network file systems): the zeros are then written.
bool holesUnsupported(int number) {
    return number == EPERM || number == EOPNOTSUPP || number == ENOTSUP || number == ENOSYS ||
           number == EINVAL;
}

} // namespace

PosixOutputFile::PosixOutputFile(int fd, std::string path, std::string shownPath,
                                 BrokenPipe brokenPipe, Holes holes)
    : fd_(fd), path_(std::move(path)), shownPath_(std::move(shownPath)), brokenPipe_(brokenPipe) {
    struct stat info;
    if (holes == Holes::WhereTheFileCan && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_blksize > 0)
        holeBlock_ = static_cast<std::size_t>(info.st_blksize);
}

void PosixOutputFile::skipZeros(std::size_t size) {
    if (holeBlock_ == 0 || holesRefused_ || !leaveHole(size))
        OutputFile::skipZeros(size);
}

// Seeking past the end and setting the size leaves the skipped blocks unallocated where the file
// system can; where it cannot, it stores zeros, and the bytes are the same either way. False when
// the file system refuses, with the file as it was.
bool PosixOutputFile::leaveHole(std::size_t size) {
    const off_t start = ::lseek(fd_.get(), 0, SEEK_CUR);
    const off_t end = start < 0 ? -1 : ::lseek(fd_.get(), static_cast<off_t>(size), SEEK_CUR);
    if (end < 0) {
        if (!holesUnsupported(errno))
            throw posixError(errno, shownPath_);
        holesRefused_ = true;
        return false;
    }
    while (::ftruncate(fd_.get(), end) != 0) {
        if (errno == EINTR)
            continue;
        if (!holesUnsupported(errno))
            throw posixError(errno, shownPath_);
        if (::lseek(fd_.get(), start, SEEK_SET) < 0)
            throw posixError(errno, shownPath_);
        holesRefused_ = true;
        return false;
    }
    return true;
}

void PosixOutputFile::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd_.get(), bytes, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE && brokenPipe_ == BrokenPipe::EndsTheProgram)
                endByBrokenPipe();
            throw posixError(errno, shownPath_);
        }
        // Some file systems (FUSE ones among them) say 0 where they mean "no room": asking again
        // would ask forever.
        if (put == 0)
            throw posixError(ENOSPC, shownPath_);
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

void PosixOutputFile::close() {
    if (modeOnClose_ && ::fchmod(fd_.get(), *modeOnClose_) != 0) {
        const int number = errno;
        fd_.close();
        throw Error(number, "The output's mode could not be kept; not replaced", shownPath_);
    }
    if (flushOnClose_) {
        while (::fdatasync(fd_.get()) != 0) {
            if (errno == EINTR)
                continue;
            // A file system that cannot flush at all: there is nothing to wait for.
            if (errno == EINVAL)
                break;
            const int number = errno;
            fd_.close();
            throw posixError(number, shownPath_);
        }
    }
    if (fd_.close() != 0)
        throw posixError(errno, shownPath_);
}

} // namespace vorel
