/*
 * Turns an errno value from a failed operation on a path into the program's Error, asking the file
 * system again only for ENOENT, to tell a missing folder from a missing file.
 */
#include "platform/posix/PosixError.h"

#include <cerrno>
#include <sys/stat.h>

namespace vorel {

namespace {

// Only a path with a folder part is checked: for "a/b/c" it stats "a/b"; "c" or "/c" gives false,
// as does a folder part that exists.
bool folderMissing(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    struct stat info;
    return ::stat(path.substr(0, slash).c_str(), &info) != 0;
}

} // namespace

Error posixError(int number, const std::string& path) {
    switch (number) {
    case ENOENT:
        return Error::fromCode(folderMissing(path) ? code::kInvalidFilename : code::kFileNotFound,
                               path);
    case ENOTDIR:
    case ENAMETOOLONG:
        return Error::fromCode(code::kInvalidFilename, path);
    case EMFILE:
    case ENFILE:
        return Error::fromCode(code::kTooManyOpenFiles, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return Error::fromCode(code::kAccessDenied, path);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Error::fromCode(code::kDiskFull, path);
    // A FIFO or device whose reader is gone: not "I/O error 32", which is the dump itself.
    case EPIPE:
        return Error(EPIPE, "Broken pipe", path);
    default:
        return Error::ioError(number, path);
    }
}

} // namespace vorel
