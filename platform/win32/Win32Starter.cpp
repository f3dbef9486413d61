// What the desktop program prints (--help, --version, an unknown option) on Windows. A GUI
// program gets no console of its own: started from a console, it has the streams that were
// redirected for it, or else it can attach to that console. The console does not wait for a GUI
// program, so the text comes after its prompt, as it does for other GUI programs that print.

#include "platform/Forms.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace vorel {

namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// A console gets UTF-16, which it shows whatever its code page; a file or pipe the UTF-8 bytes.
bool writeAll(HANDLE handle, const std::string& text) {
    if (isConsole(handle)) {
        const std::wstring wide = toUtf16ForDisplay(text);
        std::wstring_view rest = wide;
        while (!rest.empty()) {
            DWORD put = 0;
            if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &put,
                                 nullptr) ||
                put == 0)
                return false;
            rest.remove_prefix(put);
        }
        return true;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        DWORD put = 0;
        if (!::WriteFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr) ||
            put == 0)
            return false;
        rest.remove_prefix(put);
    }
    return true;
}

} // namespace

bool writeToStarter(bool error, const std::string& text) {
    const HANDLE stream = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (stream && stream != INVALID_HANDLE_VALUE)
        return writeAll(stream, text);
    // ERROR_ACCESS_DENIED: attached already, by an earlier call.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    const bool written = writeAll(console, text);
    ::CloseHandle(console);
    return written;
}

} // namespace vorel
