// Wildcards that vorel-convert.exe expands itself: which long names a pattern matches, and what
// a match is passed on as.

#include "platform/win32/Win32Wildcards.h"
#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorel {
namespace {

// The rules FindFirstFileExW applies (cmd's "dir" shows the same), on long names only.
TEST(Win32Wildcards, LongNamesMatchAsFindFirstFileMatchesThem) {
    struct Row {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    };
    const Row rows[] = {
        {L"*.bin", L"fw.bin", true},
        {L"*.bin", L"FW.BIN", true},
        {L"*.bin", L"fw.bin2", false}, // its short name FW~1.BIN matches; it does not
        {L"*.bin", L"fw.bin.bak", false},
        {L"*.txt", L"a.b.txt", true},
        {L"*", L"Zeta", true},
        {L"*.*", L"Zeta", true}, // "*.*" is every file, dot or none
        {L"*.*", L"a.txt", true},
        {L"*.", L"Zeta", true}, // "*." is a name without extension
        {L"*.", L"a.txt", false},
        {L"b?.txt", L"b1.txt", true},
        {L"b?.txt", L"b\u0436.txt", true},
        {L"b?.txt", L"b12.txt", false},
        {L"b?.txt", L"b.txt", true}, // "?" before a dot may match nothing
        {L"\u0434\u0430\u043c\u043f*", L"\u0414\u0410\u041c\u041f.txt", true},
        {L"a*b*c", L"aXbYc", true},
        {L"a*b*c", L"aXbYcd", false},
        {L"?", L"-", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::filesystem::path(row.pattern).string() << " "
                                        << std::filesystem::path(row.name).string());
        EXPECT_EQ(longNameMatches(row.pattern, row.name), row.matches);
    }
}

// Guards against a file named "-" passed on as it was found, which means the standard input,
// and against names that match through their short 8.3 names alone (where the volume keeps them).
TEST(Win32Wildcards, MatchesArePassedOnAsFilesOfTheirLongNames) {
    test::TempFolder folder;
    for (const char* name : {"-", "fw.bin", "fw.bin2", "firmware.binary"})
        test::writeFile(folder.file(name), "");
    std::filesystem::create_directory(folder.path() / "sub");
    test::writeFile(folder.file("sub/-"), "");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    using Names = std::vector<std::string>;
    EXPECT_EQ(expandWin32Wildcards("?"), Names{".\\-"});
    EXPECT_EQ(expandWin32Wildcards("sub\\?"), Names{"sub\\-"});
    EXPECT_EQ(expandWin32Wildcards("*.bin"), Names{"fw.bin"});
    std::filesystem::current_path(before);
}

} // namespace
} // namespace vorel
