// How an output opened for writing alone is known to be a console. Windows answers GetConsoleMode
// only for a handle with read access; Wine (8) refuses a handle without it as well, and each of
// the other signs is checked alone here. console_target_test.sh runs these tests on a
// pseudo-terminal, which Wine makes a console of.

#include "platform/win32/Win32ConsoleTarget.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorel {
namespace {

class WriteHandle {
public:
    explicit WriteHandle(const std::wstring& name)
        : handle_(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~WriteHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    WriteHandle(const WriteHandle&) = delete;
    WriteHandle& operator=(const WriteHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

std::string narrow(const std::wstring& name) {
    return std::filesystem::path(name).string();
}

TEST(Win32ConsoleTarget, EveryNameOfTheConsoleShowsASignThatNeedsNoReadAccess) {
    ASSERT_NE(WriteHandle(L"CONOUT$").get(), INVALID_HANDLE_VALUE)
        << "no console: console_target_test.sh runs this on one";
    for (const std::wstring name : {L"CON", L"CONOUT$", L"\\\\.\\CON", L"\\\\.\\CONOUT$"}) {
        SCOPED_TRACE(narrow(name));
        const WriteHandle output(name);
        ASSERT_NE(output.get(), INVALID_HANDLE_VALUE);
        EXPECT_TRUE(leadsToConsole(output.get(), name));
        EXPECT_TRUE(showsConsoleSign(ConsoleSign::EmptyWrite, output.get(), name));
        // A standard output has no name to open again: the write alone must tell.
        EXPECT_TRUE(leadsToConsole(output.get(), {}));
    }
    // The console's input, opened for writing, takes no write of console text: its name does.
    const WriteHandle input(L"CONIN$");
    EXPECT_FALSE(showsConsoleSign(ConsoleSign::EmptyWrite, input.get(), L"CONIN$"));
    EXPECT_TRUE(showsConsoleSign(ConsoleSign::ModeReopened, input.get(), L"CONIN$"));
    EXPECT_TRUE(leadsToConsole(input.get(), L"CONIN$"));
}

// Guards against a sign that every handle shows, which would refuse each file and pipe.
TEST(Win32ConsoleTarget, AFileAndAPipeShowNoSign) {
    test::TempFolder folder;
    test::writeFile(folder.file("image.bin"), "");
    const std::wstring file = std::filesystem::path(folder.file("image.bin")).wstring();
    const WriteHandle written(file);
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const struct {
        const char* name;
        HANDLE handle;
        std::wstring systemName;
    } rows[] = {{"a file", written.get(), file}, {"a pipe", writeEnd, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const ConsoleSign sign :
             {ConsoleSign::Mode, ConsoleSign::EmptyWrite, ConsoleSign::ModeReopened})
            EXPECT_FALSE(showsConsoleSign(sign, row.handle, row.systemName))
                << static_cast<int>(sign);
        EXPECT_FALSE(leadsToConsole(row.handle, row.systemName));
    }
    ::CloseHandle(readEnd);
    ::CloseHandle(writeEnd);
}

} // namespace
} // namespace vorel
