#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorel {

// The files that `input` names with "*" or "?" in its last component, which Windows' shells pass
// on as they are and no Windows name can hold: found with FindFirstFileExW, files only (no
// folder, nothing hidden or system), sorted by name without regard to case
// (CompareStringOrdinal), each with the folder part as the user wrote it ("-" alone becomes
// ".\-", a file rather than the standard input). Only long names count: a file that matches
// through its short 8.3 name alone is left out. Empty when nothing matches; nullopt when `input`
// is no pattern. Throws vorel::Error when the folder cannot be listed for another reason than its
// absence.
std::optional<std::vector<std::string>> expandWin32Wildcards(const std::string& input);

// Whether the long name `name` matches `pattern` ("*" and "?") as FindFirstFileExW matches it.
bool longNameMatches(const std::wstring& pattern, const std::wstring& name);

} // namespace vorel
