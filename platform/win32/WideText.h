#pragma once

#include <string>
#include <string_view>

namespace vorel {

// Text inside the program is UTF-8; Win32 takes and gives UTF-16. These convert at the boundary,
// through MultiByteToWideChar and WideCharToMultiByte: never through the system's 8-bit code page,
// whose best-fit mapping turns a character it lacks into a lookalike ("ż" into "z") and so names
// another file.

// Strict, for names: a sequence that does not convert (invalid UTF-8, or UTF-16 with an unpaired
// surrogate, which NTFS allows in a name but UTF-8 cannot express) throws vorel::Error
// ERROR_INVALID_NAME, "Invalid filename".
std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

// Lenient, for text that is only shown (messages, the console): a sequence that does not convert
// becomes U+FFFD rather than hiding the whole message.
std::wstring toUtf16ForDisplay(std::string_view text);
std::string toUtf8ForDisplay(std::wstring_view text);

// For a name that must travel as UTF-8 before it is used (an argument on the desktop program's
// command line): an unpaired surrogate keeps the three bytes UTF-8 would give it were it a
// character. They are no valid UTF-8, so using the name fails at toUtf16() with "Invalid
// filename", where a replacement character would have named another, missing file.
std::string toUtf8KeepingSurrogates(std::wstring_view text);

} // namespace vorel
