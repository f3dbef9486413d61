/*
 * Converts between UTF-8 and UTF-16 through the two Win32 calls, each asked twice: first for the
 * size it needs, then to fill a buffer of exactly that size. The strict and display variants
 * differ only in the flag passed, and the surrogate-keeping encoder does the UTF-8 arithmetic by
 * hand.
 */
#include "platform/win32/WideText.h"

#include "platform/win32/Win32Error.h"

#include <climits>
#include <cstdint>
#include <windows.h>

namespace vorel {

namespace {

// Both conversions take an int length: longer text is no name and no message.
bool tooLong(std::size_t size) {
    return size > static_cast<std::size_t>(INT_MAX);
}

std::wstring widen(std::string_view text, DWORD flags) {
    if (text.empty())
        return {};
    if (tooLong(text.size()))
        throw win32Error(ERROR_INVALID_NAME, {});
    const int size = static_cast<int>(text.size());
    // With a null buffer the call returns the number of UTF-16 units needed; 0 means failure,
    // which under MB_ERR_INVALID_CHARS includes an invalid sequence.
    const int needed = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
    if (needed == 0)
        throw win32Error(ERROR_INVALID_NAME, {});
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, wide.data(), needed);
    return wide;
}

std::string narrow(std::wstring_view text, DWORD flags) {
    if (text.empty())
        return {};
    if (tooLong(text.size()))
        throw win32Error(ERROR_INVALID_NAME, {});
    const int size = static_cast<int>(text.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed == 0)
        throw win32Error(ERROR_INVALID_NAME, {});
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, flags, text.data(), size, bytes.data(), needed, nullptr,
                          nullptr);
    return bytes;
}

} // namespace

std::wstring toUtf16(std::string_view text) {
    return widen(text, MB_ERR_INVALID_CHARS);
}

std::string toUtf8(std::wstring_view text) {
    return narrow(text, WC_ERR_INVALID_CHARS);
}

std::wstring toUtf16ForDisplay(std::string_view text) {
    return widen(text, 0);
}

std::string toUtf8ForDisplay(std::wstring_view text) {
    return narrow(text, 0);
}

std::string toUtf8KeepingSurrogates(std::wstring_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t unit = text[i];
        // A high surrogate followed by a low one is one character above U+FFFF; a lone surrogate
        // falls through to the three-byte branch like any other unit of 0x800 or more.
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00u);
            bytes += static_cast<char>(0xF0 | (unit >> 18));
            bytes += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
        } else if (unit >= 0x800) {
            bytes += static_cast<char>(0xE0 | (unit >> 12));
        } else if (unit >= 0x80) {
            bytes += static_cast<char>(0xC0 | (unit >> 6));
        } else {
            bytes += static_cast<char>(unit);
            continue;
        }
        // Shared tails: four- and three-byte forms add the byte for bits 6 to 11 here, and every
        // multibyte form ends with the low six bits.
        if (unit >= 0x800)
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return bytes;
}

} // namespace vorel
