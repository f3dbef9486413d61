#pragma once

#include "platform/Error.h"

#include <string>

namespace vorel {

// The error for a failed operation on `path` that set `number` (an errno value): ENOENT is
// "File not found", or "Invalid filename" when a folder on the path is missing; ENOTDIR and
// ENAMETOOLONG "Invalid filename"; EMFILE, ENFILE "Too many open files"; EACCES, EPERM, EROFS,
// EISDIR "File access denied"; ENOSPC, EDQUOT, EFBIG "Disk full"; EPIPE "Broken pipe"; any other
// "I/O error N".
Error posixError(int number, const std::string& path);

} // namespace vorel
