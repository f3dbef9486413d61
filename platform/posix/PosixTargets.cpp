#include "platform/posix/PosixTargets.h"

#include "platform/Error.h"
#include "platform/posix/Interruption.h"
#include "platform/posix/KeptAccess.h"
#include "platform/posix/OutputPath.h"
#include "platform/posix/PosixError.h"
#include "platform/posix/PosixInputFile.h"
#include "platform/posix/PosixOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel {

namespace {

constexpr char kChanged[] = "Changed by another program during the conversion; not replaced";
constexpr char kTemporaryLost[] = "The image being written was lost: its temporary file was";

Error refusedTerminal(const std::string& path) {
    return Error(code::kAccessDenied, "The image is not written to a terminal", path);
}

bool writable(const struct stat& info, int folder, const std::string& name) {
    // A file without any write bit is read-only even to root, who may write it all the same.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0;
}

// A name beside the target that no other run picks at the same moment: the target's name,
// hidden, with a suffix; the name is cut short where the whole would not fit in the folder's
// limit on a name's length, so that a temporary name fits wherever the target's name does.
std::string temporaryName(const std::string& name, unsigned attempt, long nameMax) {
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lx.%llx.%u.tmp", static_cast<unsigned long>(::getpid()),
                  ticks & 0xffffffffull, attempt);
    const std::size_t room = static_cast<std::size_t>(nameMax) - 1 - std::strlen(suffix);
    std::size_t keep = std::min(name.size(), room);
    // Not in the middle of a UTF-8 sequence, for file systems that insist on valid names.
    while (keep < name.size() && keep > 0 &&
           (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80)
        --keep;
    return "." + name.substr(0, keep) + suffix;
}

// A regular file, or a name with nothing there yet, replaced through a temporary file in the same
// folder. Between the conversion and the rename, the folder is the one opened when the target was
// settled; commit() then checks that the name leads to what was checked then, and renames.
class ReplacingTarget : public OutputTarget {
public:
    ReplacingTarget(std::string path, OutputPath where, std::optional<struct stat> existing,
                    std::optional<FileIdentity> input, Flush flush)
        : path_(std::move(path)), where_(std::move(where)), existing_(existing), input_(input),
          flushName_(flush == Flush::Always) {
        long nameMax = ::fpathconf(where_.folder.get(), _PC_NAME_MAX);
        if (nameMax <= 0 || nameMax > NAME_MAX)
            nameMax = NAME_MAX;
        // A replaced file's bits are set once the image is whole: the temporary file is private
        // until then. A new output gets what any new file gets, 0666 less the umask.
        const mode_t creationMode = existing_ ? S_IRUSR | S_IWUSR : 0666;
        for (unsigned attempt = 0;; ++attempt) {
            temporary_ = temporaryName(where_.name, attempt, nameMax);
            // The name is registered before the file exists: holding the signals holds them in
            // this thread only, and another one (a toolkit's, a worker) may take a signal the
            // moment the file is there. A name taken already is given back before the next try,
            // in this thread held meanwhile; it holds this process's id, so what another thread's
            // signal could remove in that moment is at most what an earlier process of the same
            // id left behind.
            InterruptionsHeld held;
            slot_ = InterruptionCleanup::registerTemporary(where_.folder.get(), temporary_.c_str());
            const int fd = ::openat(where_.folder.get(), temporary_.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | kBinary,
                                    creationMode);
            if (fd >= 0) {
                try {
                    file_ = std::make_unique<PosixOutputFile>(
                        fd, shownTemporary(), path_, PosixOutputFile::BrokenPipe::Fails,
                        PosixOutputFile::Holes::WhereTheFileCan);
                    if (existing_ || flush == Flush::Always)
                        file_->flushOnClose();
                    holdTemporary(fd);
                    keepWhatTheOldFileGave(fd);
                } catch (...) {
                    discard();
                    throw;
                }
                return;
            }
            const int number = errno;
            InterruptionCleanup::unregister(slot_);
            slot_ = -1;
            if (number != EEXIST || attempt == 100)
                throw posixError(number, path_);
        }
    }

    ~ReplacingTarget() override { discard(); }

    OutputFile& file() override { return *file_; }
    const std::string& path() const override { return path_; }
    const std::string& notice() const override { return notice_; }

    void commit() override {
        InterruptionsHeld held; // no signal between the checks, the rename and the registry
        checkTemporary();
        checkTarget();
        if (existing_)
            renameOver();
        else
            renameToNew();
        committed_ = true;
        InterruptionCleanup::unregister(slot_);
        slot_ = -1;
        if (flushName_)
            flushFolder();
    }

private:
    void discard() {
        file_.reset(); // a file still open is closed before its removal
        if (!committed_ && ownsTemporary_)
            ::unlinkat(where_.folder.get(), temporary_.c_str(), 0);
        InterruptionCleanup::unregister(slot_);
        slot_ = -1;
    }

    std::string shownTemporary() const { return where_.shownFolder + temporary_; }
    int folder() const { return where_.folder.get(); }

    // A replaced file keeps its owner and group as far as the caller may set them (root always),
    // its access list and extended attributes, then its permission bits, set when the image is
    // whole: a write by a caller without CAP_FSETID clears set-user-ID and set-group-ID. Those two
    // are kept only where the owner, or the group, was kept; the sticky bit always. The access
    // list comes before the mode, whose group bits are the list's mask.
    //
    // Where the group cannot be kept (a caller who is no member of it), the file gets the caller's
    // own, and the old group's members fall under "others" while the new group's were "others"
    // before: both the group bits and the other bits become what the old group and the others
    // could both do, so that no one gains access, and the notice says so.
    void keepWhatTheOldFileGave(int fd) {
        if (!existing_)
            return;
        if (::fchown(fd, existing_->st_uid, existing_->st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), existing_->st_gid);
        struct stat now;
        if (::fstat(fd, &now) != 0)
            throw posixError(errno, path_);
        Descriptor held;
        const ReplacedFile old = openReplaced(held);
        const mode_t oldMode = existing_->st_mode & 07777;
        const mode_t owningGroup = keepAccessList(old, fd, oldMode, path_);
        keepExtendedAttributes(old, fd, path_);
        mode_t mode = oldMode & (0777 | S_ISVTX);
        if (now.st_uid == existing_->st_uid)
            mode |= oldMode & S_ISUID;
        if (now.st_gid == existing_->st_gid) {
            mode |= oldMode & S_ISGID;
        } else {
            const mode_t both = owningGroup & oldMode & 07;
            mode = (mode & ~mode_t{077}) | both << 3 | both;
        }
        if (mode != oldMode) {
            char said[96];
            std::snprintf(said, sizeof said, "Its %s could not be kept; mode %04o became %04o",
                          now.st_gid == existing_->st_gid ? "owner" : "group",
                          static_cast<unsigned>(oldMode), static_cast<unsigned>(mode));
            notice_ = said;
        }
        file_->setModeOnClose(mode);
    }

    // The file to be replaced, opened to read what it gives: for reading, or where the caller may
    // write it but not read it, by its place alone (held in `holder`).
    ReplacedFile openReplaced(Descriptor& holder) {
        constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        holder = Descriptor(::openat(folder(), where_.name.c_str(), kReadFlags));
        bool byPlace = false;
#ifdef O_PATH
        if (holder.get() < 0 && errno == EACCES) {
            holder = Descriptor(
                ::openat(folder(), where_.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            byPlace = true;
        }
#endif
        struct stat info;
        if (holder.get() < 0 || ::fstat(holder.get(), &info) != 0) {
            if (errno == ENOENT || errno == ELOOP)
                throw Error(code::kSharingViolation, kChanged, path_);
            throw posixError(errno, path_);
        }
        if (!(identityOf(info) == identityOf(*existing_)))
            throw Error(code::kSharingViolation, kChanged, path_);
        ReplacedFile old;
        if (byPlace)
            old.path = "/proc/self/fd/" + std::to_string(holder.get());
        else
            old.fd = holder.get();
        return old;
    }

    // The new name on the disk too: the folder that holds it is flushed. A folder the caller may
    // search but not read cannot be opened to flush it, nor can every file system flush one.
    void flushFolder() {
        const Descriptor opened(
            ::openat(folder(), ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (opened.get() < 0) {
            if (errno == EACCES)
                return;
            throw posixError(errno, path_);
        }
        if (::fsync(opened.get()) != 0 && errno != EINVAL)
            throw posixError(errno, path_);
    }

    // A second descriptor of the temporary file, kept after the image's own is closed: while it
    // is open, the file's inode number cannot go to another file, so the identity compared in
    // checkTemporary() is this file's alone.
    void holdTemporary(int fd) {
#ifdef O_PATH
        constexpr int kHoldFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
#else
        constexpr int kHoldFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
#endif
        struct stat written;
        struct stat held;
        hold_ = Descriptor(::openat(folder(), temporary_.c_str(), kHoldFlags));
        // Out of descriptors, or any failure to look: said as it is, not as a loss.
        if (hold_.get() < 0 || ::fstat(fd, &written) != 0 || ::fstat(hold_.get(), &held) != 0) {
            if (errno != ENOENT)
                throw posixError(errno, path_);
            throw Error(code::kFileNotFound, std::string(kTemporaryLost) + " removed",
                        shownTemporary());
        }
        if (!(identityOf(written) == identityOf(held)))
            throw Error(code::kSharingViolation, std::string(kTemporaryLost) + " replaced",
                        shownTemporary());
        temporaryIdentity_ = identityOf(written);
    }

    // Someone else removed or replaced the temporary file: the image is gone, and what now has
    // its name is not ours to rename or remove.
    void checkTemporary() {
        struct stat info;
        if (::fstatat(folder(), temporary_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                throw posixError(errno, path_);
            ownsTemporary_ = false;
            throw Error(code::kFileNotFound, std::string(kTemporaryLost) + " removed",
                        shownTemporary());
        }
        if (!(identityOf(info) == temporaryIdentity_)) {
            ownsTemporary_ = false;
            throw Error(code::kSharingViolation, std::string(kTemporaryLost) + " replaced",
                        shownTemporary());
        }
    }

    // The name still leads to what was checked before the conversion: nothing, or the same
    // regular file, still writable, still not the input.
    void checkTarget() {
        struct stat now;
        const bool present =
            ::fstatat(folder(), where_.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        if (!present && errno != ENOENT)
            throw posixError(errno, path_);
        if (!existing_) {
            if (present)
                throw Error(code::kSharingViolation, kChanged, path_);
            return;
        }
        if (!present || !S_ISREG(now.st_mode) || !(identityOf(now) == identityOf(*existing_)))
            throw Error(code::kSharingViolation, kChanged, path_);
        if (input_ && identityOf(now) == *input_)
            throw Error::fromCode(code::kSharingViolation, path_);
        if (!writable(now, folder(), where_.name))
            throw Error::fromCode(code::kAccessDenied, path_);
    }

    // A plain rename after the check. rename() never follows a link at the destination: it
    // replaces the name in the folder opened before the conversion, whatever that name holds. So
    // in the moment between the check and the rename, only someone who may write that folder can
    // put something else under the name, and what they put there is replaced, never written
    // through. RENAME_EXCHANGE followed by a check of what came out would close even that moment,
    // but it publishes the image under the name before knowing whether it may stay, leaves the
    // other program's file under the temporary name (where an interruption would remove it) if
    // the swap back fails, and exists only on some Linux file systems: not used.
    void renameOver() {
        if (::renameat(folder(), temporary_.c_str(), folder(), where_.name.c_str()) != 0)
            throw posixError(errno, path_);
    }

    // Onto a name that must still be free: the system refuses atomically where it can.
    void renameToNew() {
#ifdef RENAME_NOREPLACE
        if (::renameat2(folder(), temporary_.c_str(), folder(), where_.name.c_str(),
                        RENAME_NOREPLACE) == 0)
            return;
        if (errno == EEXIST)
            throw Error(code::kSharingViolation, kChanged, path_);
        if (errno != EINVAL && errno != ENOSYS)
            throw posixError(errno, path_);
#endif
        // A hard link is made only where the name is free, on every POSIX system; the temporary
        // name then goes. Where the file system has no hard links, a plain rename follows the
        // check made a moment ago.
        if (::linkat(folder(), temporary_.c_str(), folder(), where_.name.c_str(), 0) == 0) {
            ::unlinkat(folder(), temporary_.c_str(), 0);
            return;
        }
        if (errno == EEXIST)
            throw Error(code::kSharingViolation, kChanged, path_);
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
            throw posixError(errno, path_);
        renameOver();
    }

    std::string path_;
    OutputPath where_;
    std::optional<struct stat> existing_;
    std::optional<FileIdentity> input_;
    std::string temporary_;
    std::string notice_;
    FileIdentity temporaryIdentity_;
    Descriptor hold_;
    std::unique_ptr<PosixOutputFile> file_;
    int slot_ = -1;
    bool committed_ = false;
    bool ownsTemporary_ = true;
    bool flushName_;
};

// A device, a FIFO or the standard output: the bytes go straight there, and there is nothing to
// put in place.
class DirectTarget : public OutputTarget {
public:
    DirectTarget(int fd, std::string path, PosixOutputFile::BrokenPipe brokenPipe)
        : file_(fd, path, path, brokenPipe), path_(std::move(path)) {}

    OutputFile& file() override { return file_; }
    void commit() override {}
    const std::string& path() const override { return path_; }

private:
    PosixOutputFile file_;
    std::string path_;
};

std::unique_ptr<OutputTarget> openNode(const std::string& path, const OutputPath& where,
                                       const struct stat& checked, OutputContent content) {
    // O_NOFOLLOW: what was checked was no link; O_NOCTTY: a terminal must not become ours.
    const int fd = ::openat(where.folder.get(), where.name.c_str(),
                            O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | kBinary);
    if (fd < 0)
        throw posixError(errno, path);
    Descriptor opened(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw posixError(errno, path);
    if (!(identityOf(info) == identityOf(checked)))
        throw Error(code::kSharingViolation, kChanged, path);
    if (content == OutputContent::Image && ::isatty(fd) == 1)
        throw refusedTerminal(path);
    return std::make_unique<DirectTarget>(opened.release(), path,
                                          PosixOutputFile::BrokenPipe::Fails);
}

} // namespace

std::unique_ptr<OutputTarget> openPosixTarget(const std::string& path,
                                              std::optional<FileIdentity> input,
                                              OutputContent content, Flush flush) {
    OutputPath where = resolveOutputPath(path);
    struct stat info;
    if (::fstatat(where.folder.get(), where.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            throw posixError(errno, path);
        return std::make_unique<ReplacingTarget>(path, std::move(where), std::nullopt, input,
                                                 flush);
    }
    if (input && identityOf(info) == *input)
        throw Error::fromCode(code::kSharingViolation, path);
    if (S_ISDIR(info.st_mode))
        throw posixError(EISDIR, path);
    if (S_ISSOCK(info.st_mode))
        throw Error(ENXIO, "A socket takes no image", path);
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode))
        return openNode(path, where, info, content);
    if (!S_ISREG(info.st_mode) || !writable(info, where.folder.get(), where.name))
        throw posixError(EACCES, path);
    return std::make_unique<ReplacingTarget>(path, std::move(where), info, input, flush);
}

std::unique_ptr<OutputTarget> openPosixStandardOutput(OutputContent content) {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw posixError(errno, kStandardOutputName);
    Descriptor opened(fd);
    if (content == OutputContent::Image && ::isatty(fd) == 1)
        throw refusedTerminal(kStandardOutputName);
    return std::make_unique<DirectTarget>(opened.release(), kStandardOutputName,
                                          PosixOutputFile::BrokenPipe::EndsTheProgram);
}

} // namespace vorel
