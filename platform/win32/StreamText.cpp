/*
 * Sends program text to a standard stream: a console gets it widened leniently to UTF-16 for
 * WriteConsoleW, anything else gets the bytes unchanged through WriteFile, and both loop on short
 * writes until nothing is left or a call fails.
 */
#include "platform/win32/StreamText.h"

#include "platform/win32/WideText.h"

#include <string>

namespace vorel {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

namespace {

// A write that puts nothing and reports no error would loop for ever; it counts as a failure.
DWORD lastErrorOrFailure() {
    const DWORD error = ::GetLastError();
    return error != 0 ? error : ERROR_WRITE_FAULT;
}

} // namespace

DWORD writeStreamText(HANDLE handle, std::string_view text) {
    if (isConsole(handle)) {
        const std::wstring wide = toUtf16ForDisplay(text);
        std::wstring_view rest = wide;
        while (!rest.empty()) {
            DWORD put = 0;
            if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &put,
                                 nullptr) ||
                put == 0)
                return lastErrorOrFailure();
            // put counts UTF-16 units, the units of rest, so writing 5 of 8 units leaves the last
            // 3 for the next call.
            rest.remove_prefix(put);
        }
        return 0;
    }
    while (!text.empty()) {
        DWORD put = 0;
        if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) ||
            put == 0)
            return lastErrorOrFailure();
        text.remove_prefix(put);
    }
    return 0;
}

} // namespace vorel
