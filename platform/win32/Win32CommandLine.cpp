// The program's arguments on Windows: read from the system's UTF-16 command line, not from the
// C runtime's argv, which holds them in the 8-bit code page with lookalikes for what it lacks.

#include "platform/Forms.h"
#include "platform/win32/WideText.h"

#include <string_view>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace vorel {

// A name that cannot be UTF-8 (an unpaired surrogate, which NTFS allows) fails as "Invalid
// filename" once the run opens it, and the run goes on with the next file.
std::vector<std::string> commandLineArguments(int, char**) {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) {
        // Windows' own way of asking for help, as vorel-convert takes it. No file can be named
        // "/?".
        const std::wstring_view argument = arguments[i];
        result.push_back(argument == L"/?" ? "--help" : toUtf8KeepingSurrogates(argument));
    }
    ::LocalFree(arguments);
    return result;
}

} // namespace vorel
