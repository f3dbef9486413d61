#pragma once

#include <string_view>

#include <windows.h>

namespace vorel {

// Whether the handle is a console (rather than a file or a pipe it was redirected to).
bool isConsole(HANDLE handle);

// Writes the whole text to a standard stream: to a console as UTF-16 through WriteConsoleW, which
// shows every character whatever the console's code page (866 in a Russian one); to a file or a
// pipe as the UTF-8 bytes. On failure returns the system's error code; 0 when all was written.
DWORD writeStreamText(HANDLE handle, std::string_view text);

} // namespace vorel
