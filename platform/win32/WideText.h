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

} // namespace vorel
