#pragma once

#include "platform/Error.h"

#include <string>

namespace vorel {

// The error for a failed operation on `path` that left `code` in GetLastError(): read through the
// run-time message table as it stands (2 "File not found", 3 "Invalid filename", 5 "File access
// denied", 32 "I/O error 32", ...), except that both of the system's "disk full" codes,
// ERROR_DISK_FULL (112) and ERROR_HANDLE_DISK_FULL (39), become the table's own 101 "Disk full".
Error win32Error(unsigned long code, const std::string& path);

} // namespace vorel
