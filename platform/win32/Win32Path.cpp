#include "platform/win32/Win32Path.h"

#include "platform/Error.h"
#include "platform/win32/WideText.h"

#include <cwchar>
#include <windows.h>

namespace vorel {

namespace {

// CreateDirectoryW's limit, the lowest of the classic ones: MAX_PATH less room for an 8.3 name.
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

std::wstring fullPath(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    full.resize(length);
    return full;
}

} // namespace

std::wstring fullPathAsShown(const std::wstring& path) {
    std::wstring full = fullPath(path);
    if (startsWith(full, L"\\\\?\\UNC\\"))
        return L"\\\\" + full.substr(8);
    if (startsWith(full, L"\\\\?\\") && full.size() >= 6 && full[5] == L':')
        return full.substr(4);
    return full;
}

std::wstring systemPath(const std::string& path) {
    std::wstring wide;
    try {
        wide = toUtf16(path);
    } catch (const Error& error) {
        throw error.withPath(path);
    }
    // Already in the system's own form: "\\?\" names a file, "\\.\" a device.
    if (startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\"))
        return wide;
    // A short relative name still becomes long in a deep current folder.
    const std::wstring full = fullPath(wide);
    if (full.size() < kClassicLimit)
        return wide;
    if (startsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\')
        return L"\\\\?\\" + full;
    return full;
}

} // namespace vorel
