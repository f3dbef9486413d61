#pragma once

#include <string>

#include <windows.h>

namespace vorel {

// Whether an output, opened for writing only, leads to a console: CON, CONOUT$, \\.\CON, a
// standard output that cmd opened on CON, or any other name for it. No image goes there.
//
// GetConsoleMode asks for a handle with read access (on Windows, and Wine 8 refuses one without it
// too), and an output is opened for writing only. So a character device is asked in three ways,
// each enough alone, two of them needing no read access: its mode; WriteConsoleW with nothing to
// write, which a console's output takes and every other handle refuses; and the mode of the same
// name opened again for reading and writing (not possible for a standard stream, which has no
// name: `systemName` empty).
enum class ConsoleSign { Mode, EmptyWrite, ModeReopened };

bool showsConsoleSign(ConsoleSign sign, HANDLE handle, const std::wstring& systemName);
bool leadsToConsole(HANDLE handle, const std::wstring& systemName);

} // namespace vorel
