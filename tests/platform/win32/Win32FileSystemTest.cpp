// The Win32 file layer against the real system (Wine in the cross-build's tests): the errors a
// user meets, the sharing of open files, and the temporary image put in place.

#include "conversion/DialogRun.h"
#include "conversion/OutputName.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/win32/Win32Error.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <windows.h>

namespace vorel {
namespace {

using Names = std::vector<std::string>;

// Several system codes collapse into one code and message. Path-not-found, invalid-name,
// bad-pathname and too-long names keep codes 3, 123, 161 and 206 but all read "Invalid filename".
// Both disk-full codes become 101. A sharing violation keeps 32 with only a generic "I/O error
// 32".
TEST(Win32Error, ReadsTheSystemsCodesThroughTheMessageTable) {
    struct Row {
        unsigned long systemCode;
        int code;
        const char* message;
    } rows[] = {
        {ERROR_FILE_NOT_FOUND, 2, "File not found"},
        {ERROR_PATH_NOT_FOUND, 3, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
        {ERROR_ACCESS_DENIED, 5, "File access denied"},
        {ERROR_SHARING_VIOLATION, 32, "I/O error 32"},
        {ERROR_DISK_FULL, 101, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
        {ERROR_INVALID_NAME, 123, "Invalid filename"},
        {ERROR_BAD_PATHNAME, 161, "Invalid filename"},
        {ERROR_FILENAME_EXCED_RANGE, 206, "Invalid filename"},
    };
    for (const Row& row : rows) {
        // The path goes into the error unchanged, beside the code and message taken from the
        // system code.
        const Error error = win32Error(row.systemCode, "board.bin");
        EXPECT_EQ(error.code(), row.code) << row.systemCode;
        EXPECT_STREQ(error.what(), row.message) << row.systemCode;
        EXPECT_EQ(error.path(), "board.bin");
    }
}

// A handle of "another program" on a file, closed at the end of the scope.
class OtherHandle {
public:
    // GetLastError is read right after CreateFileA, before any other call can overwrite it, so
    // error() tells why a failed open was refused.
    OtherHandle(const std::string& path, DWORD access, DWORD share)
        : handle_(::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(::GetLastError()) {}
    ~OtherHandle() {
        if (opened())
            ::CloseHandle(handle_);
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }

private:
    HANDLE handle_;
    DWORD error_;
};

// With every share flag set, an open using this constant is refused only because of the share mode
// of a handle the layer already holds.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Win32FilesTest : public ::testing::Test {
protected:
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    test::TempFolder folder;

    // board.bin is the old image that every failing case must leave as it was; folder.bin is a
    // directory standing where a file is expected.
    void SetUp() override {
        test::writeFile(folder.file("board.txt"), "dump text");
        test::writeFile(folder.file("board.bin"), "old image");
        ::CreateDirectoryA(folder.file("folder.bin").c_str(), nullptr);
    }
    // Clears the read-only attribute that one case sets, even when that case's assertions end the
    // test early.
    void TearDown() override {
        ::SetFileAttributesA(folder.file("board.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
};

// Each row runs an action that must throw. After it, both files keep their text and the folder
// holds exactly its three names, so no temporary image is left behind.
TEST_F(Win32FilesTest, FailuresReportTheSystemsErrorAndTouchNothing) {
    struct Row {
        const char* name;
        std::function<void()> act;
        int code;
        std::string path;
    } rows[] = {
        {"input not found", [&] { files->openRead(folder.file("absent.txt")); }, 2,
         folder.file("absent.txt")},
        {"input in a missing folder", [&] { files->openRead(folder.file("absent\\board.txt")); }, 3,
         folder.file("absent\\board.txt")},
        {"input is a folder", [&] { files->openRead(folder.file("folder.bin")); }, 5,
         folder.file("folder.bin")},
        {"output in a missing folder",
         [&] {
             const auto input = files->openRead(folder.file("board.txt"));
             files->openOutput(folder.file("absent\\board.bin"), *input);
         },
         3, folder.file("absent\\board.bin")},
        {"output is the open input",
         [&] {
             const auto input = files->openRead(folder.file("board.txt"));
             // The input is still open here, so opening the same path as output meets its own
             // handle and gets sharing violation 32.
             files->openOutput(folder.file("board.txt"), *input);
         },
         32, folder.file("board.txt")},
        {"output held open by another program",
         [&] {
             const auto input = files->openRead(folder.file("board.txt"));
             // This handle shares reading and writing but not deletion, and openOutput is refused
             // with 32. It closes when the lambda unwinds, before the row's checks run.
             OtherHandle other(folder.file("board.bin"), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE);
             ASSERT_TRUE(other.opened());
             files->openOutput(folder.file("board.bin"), *input);
         },
         32, folder.file("board.bin")},
        {"output has the read-only attribute",
         [&] {
             const auto input = files->openRead(folder.file("board.txt"));
             ::SetFileAttributesA(folder.file("board.bin").c_str(), FILE_ATTRIBUTE_READONLY);
             files->openOutput(folder.file("board.bin"), *input);
         },
         5, folder.file("board.bin")},
        {"output is a folder",
         [&] {
             const auto input = files->openRead(folder.file("board.txt"));
             files->openOutput(folder.file("folder.bin"), *input);
         },
         5, folder.file("folder.bin")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.act();
            // Reached only when the action returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), row.code);
            // The message must be exactly the one messageForCode gives, so code and text cannot
            // disagree.
            EXPECT_STREQ(error.what(), messageForCode(row.code).c_str());
            EXPECT_EQ(error.path(), row.path);
        }
        EXPECT_EQ(test::readFile(folder.file("board.txt")), "dump text");
        EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
        EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt", "folder.bin"}));
        ::SetFileAttributesA(folder.file("board.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(Win32FilesTest, OpenFilesMayBeReadByOthersButNeitherWrittenNorDeleted) {
    std::unique_ptr<InputFile> input = files->openRead(folder.file("board.txt"));
    std::unique_ptr<OutputTarget> target = files->openOutput(folder.file("board.bin"), *input);
    OutputFile* output = &target->file();
    // Checks both the open input and the output image. Other programs may read them, but they may
    // neither open them for writing nor delete them.
    for (const std::string& path : {input->path(), output->path()}) {
        SCOPED_TRACE(path);
        // The temporary reader closes at the end of this statement, so it does not take part in
        // the writer's open.
        EXPECT_TRUE(OtherHandle(path, GENERIC_READ, kShareAll).opened());
        const OtherHandle writer(path, GENERIC_WRITE, kShareAll);
        EXPECT_FALSE(writer.opened());
        EXPECT_EQ(writer.error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(::DeleteFileA(path.c_str()));
    }
    input->close();
    output->close();
}

TEST_F(Win32FilesTest, ImageIsWrittenBesideTheTargetAndThenTakesItsPlace) {
    const auto input = files->openRead(folder.file("board.txt"));
    std::unique_ptr<OutputTarget> target = files->openOutput(folder.file("board.bin"), *input);
    OutputFile& image = target->file();
    // The image is created in the target's own folder; the expected string ends with the
    // separator.
    EXPECT_EQ(folderOf(image.path(), files->folderSeparators()), folder.path().string() + "\\");
    image.write("new", 3);
    image.close();
    // Closing the image alone does not touch the target; only commit replaces it.
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    target->commit();
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "new");
    // The names show that commit left no temporary file beside the target.
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt", "folder.bin"}));
}

// A program that reads the old image and lets others write it but not delete or rename it keeps
// Windows from putting a file in its place: the run fails at the last step and leaves the folder
// as it was.
TEST_F(Win32FilesTest, ReplacementRefusedAtTheEndLeavesTheOldImageAlone) {
    // One line of sixteen byte values, a dump the conversion accepts, so the run reaches its final
    // replacement step.
    test::writeFile(folder.file("board.txt"), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    // This reader shares reading and writing but not deletion, which lets the image be written but
    // blocks the old file from being replaced.
    const OtherHandle reader(folder.file("board.bin"), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.opened());
    test::ScriptedDialogs dialogs;
    dialogs.input = folder.file("board.txt");
    try {
        // Only the input is scripted, so the output is the proposed name, board.bin, which the
        // error's path confirms.
        runConversion(dialogs, *files);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // Windows says the old file cannot be removed, Wine that it is shared.
        EXPECT_TRUE(error.code() == code::kAccessDenied || error.code() == code::kSharingViolation)
            << error.what();
        EXPECT_EQ(error.path(), folder.file("board.bin"));
    }
    // After the refused replacement the old image is intact and no temporary file remains.
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt", "folder.bin"}));
}

} // namespace
} // namespace vorel
