// Loaded into vorel-convert with LD_PRELOAD, makes the system refuse one call as a file system
// may: VOREL_REFUSE=CALL:ERROR, with CALL one of ftruncate, fdatasync, fsetxattr and fchmod, and
// ERROR one of the names below. Every other call, and the refused one without the variable, goes
// to the system.
// WidenedWindow.cpp, in the same library, slows the creation of a temporary file.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

namespace {

struct Named {
    const char* name;
    int number;
};

const Named kErrors[] = {{"EPERM", EPERM},   {"EOPNOTSUPP", EOPNOTSUPP},
                         {"ENOSYS", ENOSYS}, {"EINVAL", EINVAL},
                         {"EIO", EIO},       {"ENOSPC", ENOSPC}};

// The error to fail `call` with, or 0.
int refusal(const char* call) {
    const char* asked = std::getenv("VOREL_REFUSE");
    const std::size_t length = std::strlen(call);
    if (!asked || std::strncmp(asked, call, length) != 0 || asked[length] != ':')
        return 0;
    for (const Named& error : kErrors)
        if (std::strcmp(asked + length + 1, error.name) == 0)
            return error.number;
    return 0;
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int ftruncate(int fd, off_t length) {
    if (const int number = refusal("ftruncate")) {
        errno = number;
        return -1;
    }
    return next<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int ftruncate64(int fd, off_t length) {
    if (const int number = refusal("ftruncate")) {
        errno = number;
        return -1;
    }
    return next<int (*)(int, off_t)>("ftruncate64")(fd, length);
}

int fdatasync(int fd) {
    if (const int number = refusal("fdatasync")) {
        errno = number;
        return -1;
    }
    return next<int (*)(int)>("fdatasync")(fd);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    if (const int number = refusal("fsetxattr")) {
        errno = number;
        return -1;
    }
    return next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value,
                                                                                  size, flags);
}

int fchmod(int fd, mode_t mode) noexcept {
    if (const int number = refusal("fchmod")) {
        errno = number;
        return -1;
    }
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}
}
