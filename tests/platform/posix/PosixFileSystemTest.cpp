#include "conversion/DialogRun.h"
#include "conversion/DumpConverter.h"
#include "platform/Error.h"
#include "platform/posix/PosixError.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorel {
namespace {

const std::string kLfLine = test::kLine + "\n";

TEST(PosixError, ReadsErrnoAsAWindowsUserWould) {
    test::TempFolder folder;
    const std::string existing = folder.path().string() + "/file";
    const std::string inMissingFolder = folder.path().string() + "/absent/file";
    struct Row {
        int number;
        std::string path;
        int code;
        const char* message;
    } rows[] = {
        {ENOENT, existing, 2, "File not found"},
        {ENOENT, inMissingFolder, 3, "Invalid filename"},
        {ENOTDIR, existing, 3, "Invalid filename"},
        {ENAMETOOLONG, existing, 3, "Invalid filename"},
        {EMFILE, existing, 4, "Too many open files"},
        {ENFILE, existing, 4, "Too many open files"},
        {EACCES, existing, 5, "File access denied"},
        {EPERM, existing, 5, "File access denied"},
        {EROFS, existing, 5, "File access denied"},
        {EISDIR, existing, 5, "File access denied"},
        {ENOSPC, existing, 101, "Disk full"},
        {EDQUOT, existing, 101, "Disk full"},
        {EFBIG, existing, 101, "Disk full"},
        {EIO, existing, EIO, "I/O error 5"},
        {EINVAL, existing, EINVAL, "I/O error 22"},
        {EPIPE, existing, EPIPE, "Broken pipe"},
    };
    for (const Row& row : rows) {
        const Error error = posixError(row.number, row.path);
        EXPECT_EQ(error.code(), row.code) << row.number;
        EXPECT_STREQ(error.what(), row.message) << row.number;
    }
}

class PosixRunTest : public ::testing::Test {
protected:
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
};

// A replaced output keeps its mode and its owner (a private image stays private); a new one gets
// what any new file gets. Modes other than 0600 too: a temporary file is made 0600, and a mode
// that was never carried over would hide behind it. Set-user-ID, set-group-ID and sticky too:
// run by a plain user, a mode set before the image's writes loses the first two.
TEST_F(PosixRunTest, ReplacedImageKeepsModeAndOwnerNewOneGetsTheUmask) {
    test::writeFile(folder.file("board.txt"), kLfLine);
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid(); // nobody
    const gid_t group = root ? 65534 : ::getegid();
    const mode_t mask = ::umask(027);
    for (const mode_t mode : {0600, 0640, 0604, 04755, 02750, 06750, 01644}) {
        SCOPED_TRACE(mode);
        test::writeFile(folder.file("board.bin"), "old");
        if (root) {
            ASSERT_EQ(::chown(folder.file("board.bin").c_str(), owner, group), 0);
        }
        ::chmod(folder.file("board.bin").c_str(), mode); // after chown, which clears set-ID bits
        struct stat before;
        ASSERT_EQ(::stat(folder.file("board.bin").c_str(), &before), 0);

        dialogs.input = folder.file("board.txt");
        runConversion(dialogs, *files);

        struct stat after;
        ASSERT_EQ(::stat(folder.file("board.bin").c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "created afresh, not overwritten in place";
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(test::readFile(folder.file("board.bin")).size(), 16u);
    }
    dialogs.output = folder.file("new.bin");
    runConversion(dialogs, *files);
    ::umask(mask);
    struct stat created;
    ASSERT_EQ(::stat(folder.file("new.bin").c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0640u);
}

TEST_F(PosixRunTest, HardLinkToTheInputIsTheInput) {
    test::writeFile(folder.file("board.txt"), kLfLine);
    ASSERT_EQ(::link(folder.file("board.txt").c_str(), folder.file("board.bin").c_str()), 0);
    dialogs.input = folder.file("board.txt");
    EXPECT_THROW(
        try { runConversion(dialogs, *files); } catch (const Error& error) {
            EXPECT_EQ(error.code(), code::kSharingViolation);
            throw;
        },
        Error);
    EXPECT_EQ(test::readFile(folder.file("board.txt")), kLfLine);
}

// A link at the output stays a link, dangling or not, and the file it points to gets the image,
// through links in folder parts and chains of links too.
TEST_F(PosixRunTest, ImageGoesThroughSymbolicLinks) {
    ::mkdir(folder.file("images").c_str(), 0755);
    ASSERT_EQ(::symlink("images", folder.file("to-images").c_str()), 0);
    test::writeFile(folder.file("board.txt"), kLfLine);
    test::writeFile(folder.file("images/board.bin"), "old");
    struct Row {
        const char* name;
        const char* link;
        const char* pointsTo;
        const char* output;
        const char* gets;
    } rows[] = {
        {"to an existing file", "board.bin", "images/board.bin", "board.bin", "images/board.bin"},
        {"dangling", "new.bin", "images/new.bin", "new.bin", "images/new.bin"},
        {"a chain", "chain.bin", "board.bin", "chain.bin", "images/board.bin"},
        {"in a folder part", nullptr, nullptr, "to-images/part.bin", "images/part.bin"},
        {"absolute", "abs.bin", nullptr, "abs.bin", "images/abs-target.bin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.link) {
            ASSERT_EQ(::symlink(row.pointsTo ? row.pointsTo
                                             : folder.file("images/abs-target.bin").c_str(),
                                folder.file(row.link).c_str()),
                      0);
        }
        dialogs.input = folder.file("board.txt");
        dialogs.output = folder.file(row.output);
        EXPECT_EQ(runConversion(dialogs, *files).outcome, RunOutcome::Converted);
        if (row.link) {
            struct stat link;
            ASSERT_EQ(::lstat(folder.file(row.link).c_str(), &link), 0);
            EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
        }
        EXPECT_EQ(test::readFile(folder.file(row.gets)).size(), 16u);
    }
}

// Root follows a link in a sticky folder that anyone may write only where the kernel's
// protected-link rule lets open() follow it, whatever fs.protected_symlinks says here.
TEST_F(PosixRunTest, LinkInAStickySharedFolderFollowedOnlyAsTheKernelWould) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to own files as another user";
    const std::string shared = folder.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    test::writeFile(folder.file("board.txt"), kLfLine);
    test::writeFile(folder.file("secret"), "root's");
    ::chmod(folder.file("secret").c_str(), 0640);
    ::chmod(folder.path().c_str(), 0755);
    struct Row {
        const char* name;
        uid_t linkOwner;
        uid_t folderOwner;
        bool followed;
    } rows[] = {
        {"a link of another user", 65534, 0, false},
        {"the caller's own link", 0, 0, true},
        {"a link of the folder's owner", 65534, 65534, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::writeFile(folder.file("secret"), "root's");
        ASSERT_EQ(::chown(shared.c_str(), row.folderOwner, 0), 0);
        const std::string link = shared + "/out.bin";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink("../secret", link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), row.linkOwner, 65534), 0);
        dialogs.input = folder.file("board.txt");
        dialogs.output = link;
        if (row.followed) {
            EXPECT_EQ(runConversion(dialogs, *files).outcome, RunOutcome::Converted);
            EXPECT_EQ(test::readFile(folder.file("secret")).size(), 16u);
        } else {
            try {
                runConversion(dialogs, *files);
                ADD_FAILURE() << "followed";
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "File access denied");
                EXPECT_EQ(error.path(), link);
            }
            EXPECT_EQ(test::readFile(folder.file("secret")), "root's");
        }
        struct stat info;
        ASSERT_EQ(::lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(test::TempFolder::namesIn(shared), std::vector<std::string>{"out.bin"});
    }
}

// A file size limit makes write() fail with EFBIG part way, as a full disk makes it fail with
// ENOSPC; the run happens in a child so the limit stays there.
TEST_F(PosixRunTest, FullDiskInMidConversionLeavesTheOldOutput) {
    test::writeFile(folder.file("board.txt"), test::manyLines(100000, "\n"));
    test::writeFile(folder.file("board.bin"), "old image");
    dialogs.input = folder.file("board.txt");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{300000, 300000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            runConversion(dialogs, *files);
        } catch (const Error& error) {
            ::_exit(error.code() == code::kDiskFull && error.path() == folder.file("board.bin")
                        ? 0
                        : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error than Disk full";
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"board.bin", "board.txt"}));
}

// The bytes of `path`, and how much of it the file system has allocated.
struct Stored {
    std::string bytes;
    std::uint64_t allocated;
};

Stored stored(const std::string& path) {
    struct stat info;
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return {test::readFile(path), static_cast<std::uint64_t>(info.st_blocks) * 512};
}

// Runs of zero blocks leave holes in a new image, which reads back byte for byte as the same
// dump written with zeros; the zeros that share a block with data are written. Where the file
// system has no holes the image is checked all the same.
TEST_F(PosixRunTest, ZeroBlocksLeaveHolesInAnImage) {
    std::string dump;
    auto addZeroBlocks = [&dump](int count) {
        for (int i = 0; i < count; ++i)
            dump += i % 2 ? "STE\r\n" : "STE with a tail\n";
    };
    dump += kLfLine;
    addZeroBlocks(4096); // 1 MiB after 16 bytes: the first and last blocks hold data too
    dump += kLfLine;
    addZeroBlocks(8192); // 2 MiB at the end: a hole the file's size ends
    test::writeFile(folder.file("board.txt"), dump);
    dialogs.input = folder.file("board.txt");
    runConversion(dialogs, *files);

    std::string written;
    {
        test::MemoryInput input(dump);
        test::MemoryOutput output; // holds no holes: every zero is written
        BufferedWriter writer(output);
        convertDump(input, writer);
        written = output.bytes;
    }
    ASSERT_EQ(written.size(), 16u + (1u << 20) + 16u + (2u << 20));
    const Stored image = stored(folder.file("board.bin"));
    EXPECT_TRUE(image.bytes == written) << "the image differs from the one written with zeros";

    // A file of only a hole shows whether this file system keeps holes at all.
    const std::string probe = folder.file("probe");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
    ::close(fd);
    if (stored(probe).allocated != 0)
        GTEST_SKIP() << "this file system stores no holes";
    EXPECT_LT(image.allocated, written.size() / 100);
    const int imageFd = ::open(folder.file("board.bin").c_str(), O_RDONLY);
    ASSERT_GE(imageFd, 0);
    EXPECT_EQ(::lseek(imageFd, 0, SEEK_DATA), 0);
    const off_t hole = ::lseek(imageFd, 0, SEEK_HOLE);
    EXPECT_GT(hole, 0);
    EXPECT_LE(hole, 8192) << "the first zero blocks start a hole at the first whole block";
    // From the middle of the final run on, only the last block, which the file ends in, holds
    // data.
    struct stat info;
    ASSERT_EQ(::fstat(imageFd, &info), 0);
    const off_t lastBlock = static_cast<off_t>(written.size()) / info.st_blksize * info.st_blksize;
    const off_t finalRun = static_cast<off_t>(written.size()) - (1 << 20);
    EXPECT_EQ(::lseek(imageFd, finalRun, SEEK_HOLE), finalRun);
    EXPECT_GE(::lseek(imageFd, finalRun, SEEK_DATA), lastBlock);
    ::close(imageFd);
}

} // namespace
} // namespace vorel
