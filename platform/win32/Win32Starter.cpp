// What the desktop program prints (--help, --version, an unknown option) on Windows. A GUI
// program gets no console of its own: started from a console, it has the streams that were
// redirected for it, or else it can attach to that console. The console does not wait for a GUI
// program, so the text comes after its prompt, as it does for other GUI programs that print.

#include "platform/Forms.h"
#include "platform/win32/StreamText.h"

#include <windows.h>

namespace vorel {

bool writeToStarter(bool error, const std::string& text) {
    const HANDLE stream = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (stream && stream != INVALID_HANDLE_VALUE)
        return writeStreamText(stream, text) == 0;
    // ERROR_ACCESS_DENIED: attached already, by an earlier call.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    const bool written = writeStreamText(console, text) == 0;
    ::CloseHandle(console);
    return written;
}

} // namespace vorel
