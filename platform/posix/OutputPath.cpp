#include "platform/posix/OutputPath.h"

#include "platform/Error.h"
#include "platform/posix/PosixError.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace vorel {

namespace {

// A folder opened only to work relative to it: O_PATH needs no read permission on the folder,
// as a path walk does not.
#if defined(O_PATH)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int kFolderFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// As many links as Linux follows in one path before ELOOP.
constexpr int kMostLinks = 40;

// The components of `text`; a trailing '/' asks for a folder, kept as a final ".".
std::deque<std::string> componentsOf(const std::string& text) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!text.empty() && text.back() == '/')
        parts.push_back(".");
    return parts;
}

// The rule open() applies to a link it meets in a folder under fs.protected_symlinks = 1.
bool mayFollow(const struct stat& link, int folder) {
    struct stat holder;
    if (::fstat(folder, &holder) != 0)
        return false;
    const bool sharedSticky = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    return !sharedSticky || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

std::string readLink(int folder, const std::string& name, const std::string& path) {
    std::vector<char> text(256);
    for (;;) {
        const ssize_t got = ::readlinkat(folder, name.c_str(), text.data(), text.size());
        if (got < 0)
            throw posixError(errno, path);
        if (static_cast<std::size_t>(got) < text.size())
            return std::string(text.data(), static_cast<std::size_t>(got));
        text.resize(text.size() * 2);
    }
}

Descriptor openFolder(int at, const char* name, const std::string& path) {
    const int fd = ::openat(at, name, kFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        // A file, or a link put there since it was looked at, where a folder should be.
        if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT)
            throw Error::fromCode(code::kInvalidFilename, path);
        throw posixError(errno, path);
    }
    return Descriptor(fd);
}

} // namespace

OutputPath resolveOutputPath(const std::string& path) {
    if (path.empty())
        throw Error::fromCode(code::kFileNotFound, path);
    std::deque<std::string> parts = componentsOf(path);
    OutputPath out;
    const bool absolute = path[0] == '/';
    out.folder = openFolder(AT_FDCWD, absolute ? "/" : ".", path);
    out.shownFolder = absolute ? "/" : "";
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        if (part == "." || part == "..") {
            if (last)
                throw Error::fromCode(code::kAccessDenied, path); // a folder
            if (part == "..") {
                out.folder = openFolder(out.folder.get(), "..", path);
                out.shownFolder += "../";
            }
            continue;
        }
        struct stat info;
        if (::fstatat(out.folder.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                out.name = part; // a new file
                return out;
            }
            if (errno == ENOENT || errno == ENOTDIR)
                throw Error::fromCode(code::kInvalidFilename, path);
            throw posixError(errno, path);
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > kMostLinks)
                throw posixError(ELOOP, path);
            if (!mayFollow(info, out.folder.get()))
                throw Error::fromCode(code::kAccessDenied, path);
            const std::string target = readLink(out.folder.get(), part, path);
            if (target.empty())
                throw Error::fromCode(code::kFileNotFound, path);
            std::deque<std::string> followed = componentsOf(target);
            parts.insert(parts.begin(), followed.begin(), followed.end());
            if (target[0] == '/') {
                out.folder = openFolder(AT_FDCWD, "/", path);
                out.shownFolder = "/";
            }
            continue;
        }
        if (last) {
            out.name = part;
            return out;
        }
        out.folder = openFolder(out.folder.get(), part.c_str(), path);
        out.shownFolder += part + "/";
    }
    throw Error::fromCode(code::kAccessDenied, path); // "/" alone: a folder
}

} // namespace vorel
