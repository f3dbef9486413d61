#pragma once

#include <string>

namespace vorel {

// A path of the program (UTF-8) as the wide file functions take it. A path whose full form is too
// long for the classic limit of MAX_PATH characters gets the "\\?\" prefix (or "\\?\UNC\" for a
// share), which lifts the limit to about 32,767 characters whatever the system's long-path
// setting; a shorter one is passed on as it is, so that "NUL", "COM1" and relative names keep
// their usual meaning. A path that is not valid UTF-8 throws "Invalid filename" naming it.
std::wstring systemPath(const std::string& path);

// `path` made absolute against the current folder by GetFullPathNameW (which takes and gives
// paths past MAX_PATH), in the form people read and dialogs take: without a "\\?\" prefix.
std::wstring fullPathAsShown(const std::wstring& path);

} // namespace vorel
