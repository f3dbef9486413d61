#include "platform/Console.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <windows.h>

namespace vorel {

namespace {

// The console as far as the command line needs it to build and run; text goes out as the bytes
// it is, and Ctrl+C ends the program as Windows' default handler does.
class Win32Console : public Console {
public:
    std::vector<std::string> arguments(int argc, char** argv) override {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    void write(Stream stream, std::string_view text) override {
        const HANDLE handle = ::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE
                                                                      : STD_ERROR_HANDLE);
        while (!text.empty()) {
            DWORD put = 0;
            if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) ||
                put == 0)
                throw Error::ioError(static_cast<int>(::GetLastError()),
                                     stream == Stream::Output ? kStandardOutputName
                                                              : kStandardErrorName);
            text.remove_prefix(put);
        }
    }
    bool isTerminal(Stream stream) override {
        DWORD mode = 0;
        return ::GetConsoleMode(::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE
                                                                        : STD_ERROR_HANDLE),
                                &mode) != 0;
    }
    void cleanUpOnInterruption() override {}
    bool interruptionRequested() override { return false; }
    [[noreturn]] void endInterrupted() override { ::ExitProcess(STATUS_CONTROL_C_EXIT); }
};

} // namespace

std::unique_ptr<Console> makeNativeConsole() { return std::make_unique<Win32Console>(); }

} // namespace vorel
