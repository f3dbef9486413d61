#include "platform/Console.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/win32/StreamText.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"

#include <windows.h>

#include <shellapi.h>

namespace vorel {

namespace {

HANDLE standardHandle(Console::Stream stream) {
    return ::GetStdHandle(stream == Console::Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

const char* streamName(Console::Stream stream) {
    return stream == Console::Stream::Output ? kStandardOutputName : kStandardErrorName;
}

class Win32Console : public Console {
public:
    // The UTF-16 command line, not argv: the C run-time builds argv in the 8-bit code page, where
    // a character it lacks becomes a lookalike ("ż" a "z", a fullwidth quote U+FF02 a real quote
    // that splits the argument in two). An argument with an unpaired surrogate, which no UTF-8
    // can express, throws "Invalid filename".
    std::vector<std::string> arguments(int, char**) override {
        int count = 0;
        LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        if (!wide)
            throw win32Error(::GetLastError(), {});
        std::vector<std::string> result;
        try {
            for (int i = 1; i < count; ++i) {
                std::string argument = toUtf8(wide[i]);
                // Windows' own way of asking for help. No file can be named "/?".
                if (argument == "/?")
                    argument = "-h";
                result.push_back(std::move(argument));
            }
        } catch (...) {
            ::LocalFree(wide);
            throw;
        }
        ::LocalFree(wide);
        return result;
    }

    void write(Stream stream, std::string_view text) override {
        const DWORD error = writeStreamText(standardHandle(stream), text);
        if (error == 0)
            return;
        // The reader of the output went away: end quietly, as a broken pipe does.
        if (stream == Stream::Output && (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA))
            ::ExitProcess(1);
        throw win32Error(error, streamName(stream));
    }

    bool isTerminal(Stream stream) override { return isConsole(standardHandle(stream)); }

    // The console's screen buffer, where its lines wrap. Asked each time: Windows has no signal
    // for a resize, and the call is cheap next to a refresh of the progress line.
    std::size_t columns(Stream stream) override {
        CONSOLE_SCREEN_BUFFER_INFO information;
        if (!::GetConsoleScreenBufferInfo(standardHandle(stream), &information) ||
            information.dwSize.X <= 0)
            return 0;
        return static_cast<std::size_t>(information.dwSize.X);
    }

    // A console that Windows made for this process alone lists this process only; the console of
    // cmd, PowerShell or any other parent lists that one too. GetConsoleProcessList gives the
    // number of processes even when the list does not fit, and 0 without a console.
    bool ownsItsConsole() override {
        DWORD processes[2] = {};
        return ::GetConsoleProcessList(processes, 2) == 1 &&
               isConsole(::GetStdHandle(STD_INPUT_HANDLE));
    }

    // A key pressed, not one released (the one that started the program may still be going up),
    // and not Shift, Ctrl or Alt alone.
    void waitForKey() override {
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        INPUT_RECORD record = {};
        DWORD read = 0;
        while (::ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
            if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
                continue;
            const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
            if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
                return;
        }
    }

    // The console control handler removes the temporary file itself and lets the process end, so
    // the frame is never asked to stop.
    bool interruptionRequested() override { return false; }
    [[noreturn]] void endInterrupted() override { ::ExitProcess(STATUS_CONTROL_C_EXIT); }
};

} // namespace

std::unique_ptr<Console> makeNativeConsole() {
    return std::make_unique<Win32Console>();
}

} // namespace vorel
