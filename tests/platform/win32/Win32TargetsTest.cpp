// The Win32 file layer with names and targets that the 8-bit functions got wrong: names outside
// the code page, paths past the classic limit of 260 characters, a hidden target.

#include "conversion/DialogRun.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

namespace vorel {
namespace {

const std::string kLine = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n";
const std::string kImage("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);

// Files by their UTF-8 path, through the wide functions and the "\\?\" prefix, whatever the
// length: the layer under test is not used to check itself.
std::wstring longForm(const std::string& path) {
    return L"\\\\?\\" + toUtf16(path);
}

void writeWide(const std::string& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": error " << ::GetLastError();
    DWORD put = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    ::CloseHandle(file);
}

std::string readWide(const std::string& path) {
    const HANDLE file = ::CreateFileW(longForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((longForm(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(toUtf8(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

class Win32TargetsTest : public ::testing::Test {
protected:
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    test::TempFolder temp;
    std::string folder = temp.path().u8string();

    // Converts `input` to `output` (empty: the proposed name) as the desktop program would.
    void convert(const std::string& input, const std::string& output = {}) {
        test::ScriptedDialogs dialogs;
        dialogs.input = input;
        dialogs.output = output;
        runConversion(dialogs, *files);
    }
};

// "ż", "ł" and "ć" are not in code page 1252: the 8-bit functions read "Zażółć.txt" as its
// lookalike "Zazólc.txt" and replaced "Zazólc.bin" in its place.
TEST_F(Win32TargetsTest, EveryNameIsTakenLiterally) {
    struct Row {
        const char* name;
        std::string dump;
        std::string image;
    } rows[] = {
        {"Cyrillic, CJK and an emoji",
         "\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF_\xE6\x95\xB0\xE6\x8D\xAE_\xF0\x9F\x99\x82.txt",
         "\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF_\xE6\x95\xB0\xE6\x8D\xAE_\xF0\x9F\x99\x82.bin"},
        {"Polish beside its lookalikes", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.txt",
         "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.bin"},
        {"fullwidth backslash and quote",
         "a\xEF\xBC\xBC..\xEF\xBC\xBC"
         "b\xEF\xBC\x82.txt",
         "a\xEF\xBC\xBC..\xEF\xBC\xBC"
         "b\xEF\xBC\x82.bin"},
    };
    const std::string lookalikeDump = "Zaz\xC3\xB3lc.txt";
    const std::string lookalikeImage = "Zaz\xC3\xB3lc.bin";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder rowTemp;
        const std::string base = rowTemp.path().u8string() + "\\";
        writeWide(base + row.dump, kLine);
        writeWide(base + lookalikeDump, "lookalike dump");
        writeWide(base + lookalikeImage, "lookalike image");
        convert(base + row.dump);
        EXPECT_EQ(readWide(base + row.image), kImage);
        EXPECT_EQ(readWide(base + lookalikeDump), "lookalike dump");
        EXPECT_EQ(readWide(base + lookalikeImage), "lookalike image");
        std::vector<std::string> expected = {lookalikeImage, lookalikeDump, row.image, row.dump};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(rowTemp.path().u8string()), expected);
    }
}

// Folders nested below the test's folder until the target's full path is `length` long.
std::string targetOfLength(const std::string& folder, std::size_t length) {
    std::string path = folder;
    while (path.size() + 1 + 100 + 4 < length) {
        path += "\\" + std::string(100, 'd');
        ::CreateDirectoryW(longForm(path).c_str(), nullptr);
    }
    path += "\\";
    path += std::string(length - path.size() - 4, 'i');
    return path + ".bin";
}

// The temporary name used to be longer than the target's, so a folder near the limit refused
// every image; past 260 characters nothing worked at all.
TEST_F(Win32TargetsTest, TargetsPastTheClassicPathLimit) {
    writeWide(folder + "\\board.txt", kLine);
    for (const std::size_t length : {250, 259, 300, 1000}) {
        SCOPED_TRACE(length);
        const std::string target = targetOfLength(folder, length);
        ASSERT_EQ(target.size(), length);
        writeWide(target, "old image");
        convert(folder + "\\board.txt", target);
        EXPECT_EQ(readWide(target), kImage);
        // A long input too: the image read back through the layer.
        const std::string copy = target.substr(0, target.size() - 4) + ".txt";
        writeWide(copy, kLine);
        convert(copy, target);
        EXPECT_EQ(readWide(target), kImage);
        const std::string leaf = target.substr(0, target.find_last_of('\\'));
        for (const std::string& name : namesIn(leaf))
            EXPECT_NE(name[0], '~') << "temporary left: " << name;
    }
}

TEST_F(Win32TargetsTest, ReplacedHiddenTargetStaysHidden) {
    writeWide(folder + "\\board.txt", kLine);
    writeWide(folder + "\\board.bin", "old image");
    const std::wstring target = longForm(folder + "\\board.bin");
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN);
    if (!(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "the file system keeps no hidden attribute (Wine stores it in an extended "
                        "attribute, which this file system does not have)";
    convert(folder + "\\board.txt");
    EXPECT_EQ(readWide(folder + "\\board.bin"), kImage);
    EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"board.bin", "board.txt"}));
}

} // namespace
} // namespace vorel
