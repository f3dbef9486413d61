#include "platform/posix/PosixInputFile.h"

#include "platform/posix/PosixError.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>

namespace vorel {

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file, the same size and modification time: the contents may still have changed, as
// the owner can set the modification time back.
bool sameLook(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
           before.st_size == after.st_size && sameTime(before.st_mtim, after.st_mtim);
}

std::uint64_t rotated(std::uint64_t value, int by) {
    return (value << by) | (value >> (64 - by));
}

// A digest of one read's bytes, to compare them with the same bytes read again. Not a
// cryptographic one: whoever may write the dump can give it any contents anyway. Each step maps
// a lane's state one to one, so bytes that differ in one word always give another digest, and
// more differences match only by chance.
std::uint64_t digest(const unsigned char* bytes, std::size_t size) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {size, 1, 2, 3};
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32)
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at + 8 * lane, 8);
            lanes[lane] = rotated(lanes[lane] ^ word, 29) * kOdd;
        }
    for (; at < size; ++at)
        lanes[0] = rotated(lanes[0] ^ bytes[at], 29) * kOdd;
    std::uint64_t all = 0;
    for (const std::uint64_t lane : lanes)
        all = rotated(all ^ lane, 31) * kOdd;
    return all ^ (all >> 32);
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
        if (got >= 0) {
            note(buffer, static_cast<std::size_t>(got), position_);
            position_ += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR)
            throw posixError(errno, path_);
    }
}

std::size_t PosixInputFile::readAt(void* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
        if (got >= 0) {
            note(buffer, static_cast<std::size_t>(got), offset);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR)
            throw posixError(errno, path_);
    }
}

void PosixInputFile::note(const void* bytes, std::size_t size, std::uint64_t offset) {
    if (!opened_ || size == 0)
        return;
    const std::uint64_t sum = digest(static_cast<const unsigned char*>(bytes), size);
    const std::lock_guard<std::mutex> lock(readsMutex_);
    reads_.push_back({offset, size, sum});
}

// Only the change time moved: the attributes changed (a mode, a link, an access time, an access
// list, an owner), and perhaps the contents with a modification time set back. Every read is read
// again and compared, and the change time must stay still meanwhile: then the bytes converted are
// the file's contents as they stand.
bool PosixInputFile::readsAgainTheSame(const struct stat& now) {
    std::vector<unsigned char> buffer;
    for (const Read& read : reads_) {
        buffer.resize(read.size);
        std::size_t have = 0;
        while (have < read.size) {
            const ssize_t got = ::pread(fd_.get(), buffer.data() + have, read.size - have,
                                        static_cast<off_t>(read.offset + have));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            have += static_cast<std::size_t>(got);
        }
        if (digest(buffer.data(), read.size) != read.digest)
            return false;
    }
    struct stat after;
    return ::fstat(fd_.get(), &after) == 0 && sameLook(now, after) &&
           sameTime(now.st_ctim, after.st_ctim);
}

void PosixInputFile::close() {
    if (opened_) {
        struct stat now;
        if (::fstat(fd_.get(), &now) == 0 &&
            (!sameLook(*opened_, now) ||
             (!sameTime(opened_->st_ctim, now.st_ctim) && !readsAgainTheSame(now)))) {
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
