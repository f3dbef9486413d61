/*
 * Maps a Win32 error code to the program's Error, folding the two disk-full codes into one.
 */
#include "platform/win32/Win32Error.h"

#include <windows.h>

namespace vorel {

Error win32Error(unsigned long code, const std::string& path) {
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Error::fromCode(code::kDiskFull, path);
    default:
        return Error::fromCode(static_cast<int>(code), path);
    }
}

} // namespace vorel
