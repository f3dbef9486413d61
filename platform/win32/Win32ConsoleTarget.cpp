/*
 * Decides whether an output handle reaches a console by first ruling out anything that is not a
 * character device, then trying three independent tests in turn and stopping at the first that
 * succeeds.
 */
#include "platform/win32/Win32ConsoleTarget.h"

namespace vorel {

bool showsConsoleSign(ConsoleSign sign, HANDLE handle, const std::wstring& systemName) {
    DWORD mode = 0;
    switch (sign) {
    case ConsoleSign::Mode:
        return ::GetConsoleMode(handle, &mode) != FALSE;
    case ConsoleSign::EmptyWrite: {
        DWORD written = 0;
        return ::WriteConsoleW(handle, L"", 0, &written, nullptr) != FALSE;
    }
    case ConsoleSign::ModeReopened: {
        // A standard stream has no name and cannot be reopened, so this test answers false and the
        // other two decide.
        if (systemName.empty())
            return false;
        const HANDLE again = ::CreateFileW(systemName.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (again == INVALID_HANDLE_VALUE)
            return false;
        // The reopened handle has read access, which GetConsoleMode needs; it is closed before the
        // answer is returned.
        const bool console = ::GetConsoleMode(again, &mode) != FALSE;
        ::CloseHandle(again);
        return console;
    }
    }
    return false;
}

bool leadsToConsole(HANDLE handle, const std::wstring& systemName) {
    // Every console handle is a character device to GetFileType; a disk file, a pipe is not asked.
    if (::GetFileType(handle) != FILE_TYPE_CHAR)
        return false;
    for (const ConsoleSign sign :
         {ConsoleSign::Mode, ConsoleSign::EmptyWrite, ConsoleSign::ModeReopened})
        if (showsConsoleSign(sign, handle, systemName))
            return true;
    return false;
}

} // namespace vorel
