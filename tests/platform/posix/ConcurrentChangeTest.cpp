// Another program changing the files while a conversion runs, made deterministic: the test layer
// stops the run at a chosen operation (just before the image is put in place, or after the first
// read of the dump) and makes the change there. Each change ends in an error that leaves every
// file as the other program left it, and no temporary file.

#include "conversion/DialogRun.h"
#include "platform/Error.h"
#include "tests/faults/FaultyFileSystem.h"
#include "tests/support/DumpLines.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace vorel {
namespace {

using Names = std::vector<std::string>;

const std::string kLfLine = test::kLine + "\n";

std::string manyLines(std::size_t count) {
    return test::manyLines(count, "\n");
}

class ConcurrentChange : public ::testing::Test {
public:
    void SetUp() override {
        ::mkdir(file("shared").c_str(), 0755);
        test::writeFile(file("in.txt"), dump);
        test::writeFile(file("ro.bin"), "read-only");
        ::chmod(file("ro.bin").c_str(), 0444);
    }

    std::string file(const std::string& name) const { return folder.file(name); }

    enum class Direction { Image, Dump, Test };

    // Converts `input` (in.txt) into `output`, as `direction` says, with `change` made just
    // before the `occurrence`th operation `at`; returns the error, or nullopt after a success.
    std::optional<Error> run(const std::string& output, const std::string& at,
                             std::function<void()> change, Direction direction = Direction::Image,
                             const std::string& input = "in.txt") {
        test::FaultyFileSystem files(*native, 0, test::FaultyFileSystem::Mode::Once,
                                     [](const std::string& p) { return Error::ioError(5, p); });
        bool changed = false;
        unsigned seen = 0;
        files.beforeOperation = [&](const std::string& operation) {
            if (operation == at && ++seen == occurrence && !changed) {
                changed = true;
                change();
            }
        };
        test::ScriptedDialogs dialogs;
        dialogs.input = file(input);
        dialogs.output = output;
        try {
            if (direction == Direction::Test)
                Job(files, file(input)).test();
            else if (direction == Direction::Dump)
                runDumpWriting(dialogs, files);
            else
                runConversion(dialogs, files);
        } catch (const Error& error) {
            EXPECT_TRUE(changed);
            return error;
        }
        EXPECT_TRUE(changed);
        return std::nullopt;
    }

    std::vector<std::string> temporaries(const std::string& in) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(in))
            if (entry.path().filename().string().rfind(".", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    const std::string dump = manyLines(20000); // several reads of the dump
    unsigned occurrence = 1;
    const std::unique_ptr<FileSystem> native = makeNativeFileSystem();
    test::TempFolder folder;
};

// Waits until a change made now gives `path` a change time other than the one it has: the system
// takes it from a clock that moves in ticks of a few milliseconds.
void pastChangeTime(const std::string& path) {
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    for (;;) {
        struct timespec now;
#ifdef CLOCK_REALTIME_COARSE
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
        ::clock_gettime(CLOCK_REALTIME, &now);
#endif
        if (now.tv_sec > info.st_ctim.tv_sec ||
            (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec))
            return;
        std::this_thread::yield();
    }
}

bool isLink(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST_F(ConcurrentChange, JustBeforeTheImageTakesItsPlace) {
    struct Row {
        const char* name;
        bool targetExists;
        std::function<void(ConcurrentChange&)> change;
        const char* message;
        // What the other program left at shared/out.bin, and what else must stay as it is.
        std::function<void(ConcurrentChange&)> expectAfter;
    };
    const std::string changed = "Changed by another program during the conversion; not replaced";
    const Row rows[] = {
        {"a link to the input where there was nothing", false,
         [](ConcurrentChange& t) { ::symlink("../in.txt", t.file("shared/out.bin").c_str()); },
         changed.c_str(),
         [](ConcurrentChange& t) { EXPECT_TRUE(isLink(t.file("shared/out.bin"))); }},
        {"a link to the input in place of the target", true,
         [](ConcurrentChange& t) {
             ::unlink(t.file("shared/out.bin").c_str());
             ::symlink("../in.txt", t.file("shared/out.bin").c_str());
         },
         changed.c_str(),
         [](ConcurrentChange& t) { EXPECT_TRUE(isLink(t.file("shared/out.bin"))); }},
        {"a link to a read-only file", false,
         [](ConcurrentChange& t) { ::symlink("../ro.bin", t.file("shared/out.bin").c_str()); },
         changed.c_str(),
         [](ConcurrentChange& t) { EXPECT_TRUE(isLink(t.file("shared/out.bin"))); }},
        {"the target made read-only", true,
         [](ConcurrentChange& t) { ::chmod(t.file("shared/out.bin").c_str(), 0444); },
         "File access denied",
         [](ConcurrentChange& t) { EXPECT_EQ(test::readFile(t.file("shared/out.bin")), "old"); }},
        {"the target swapped for another file", true,
         [](ConcurrentChange& t) {
             test::writeFile(t.file("shared/other"), "other");
             ::rename(t.file("shared/other").c_str(), t.file("shared/out.bin").c_str());
         },
         changed.c_str(),
         [](ConcurrentChange& t) { EXPECT_EQ(test::readFile(t.file("shared/out.bin")), "other"); }},
        {"the target created where there was none", false,
         [](ConcurrentChange& t) { test::writeFile(t.file("shared/out.bin"), "theirs"); },
         changed.c_str(),
         [](ConcurrentChange& t) {
             EXPECT_EQ(test::readFile(t.file("shared/out.bin")), "theirs");
         }},
        {"the target turned into the input", true,
         [](ConcurrentChange& t) {
             ::unlink(t.file("shared/out.bin").c_str());
             ::link(t.file("in.txt").c_str(), t.file("shared/out.bin").c_str());
         },
         changed.c_str(), [](ConcurrentChange&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.targetExists)
            test::writeFile(file("shared/out.bin"), "old");
        const std::optional<Error> error =
            run(file("shared/out.bin"), "commit", [&] { row.change(*this); });
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), row.message);
        EXPECT_EQ(error->path(), file("shared/out.bin"));
        row.expectAfter(*this);
        EXPECT_EQ(test::readFile(file("in.txt")), dump);
        EXPECT_EQ(test::readFile(file("ro.bin")), "read-only");
        EXPECT_EQ(temporaries(file("shared")), Names{});
        ::unlink(file("shared/out.bin").c_str());
        ::unlink(file("shared/other").c_str());
    }
}

// The failure concerns the temporary file, and the message names it, not the target.
TEST_F(ConcurrentChange, TemporaryFileRemovedOrReplaced) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        test::writeFile(file("shared/out.bin"), "old");
        std::string temporary;
        const std::optional<Error> error = run(file("shared/out.bin"), "commit", [&] {
            const std::vector<std::string> found = temporaries(file("shared"));
            ASSERT_EQ(found.size(), 1u);
            temporary = found[0];
            ::unlink(temporary.c_str());
            if (replaced)
                test::writeFile(temporary, "someone else's");
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->path(), temporary);
        EXPECT_EQ(std::string(error->what()),
                  std::string("The image being written was lost: its temporary file was ") +
                      (replaced ? "replaced" : "removed"));
        EXPECT_EQ(test::readFile(file("shared/out.bin")), "old");
        if (replaced) {
            EXPECT_EQ(test::readFile(temporary), "someone else's") << "not ours to remove";
            ::unlink(temporary.c_str());
        }
    }
}

// The folder was opened once, before the conversion: renaming it, and putting another in its
// place, takes the image along with the folder instead of into the new one.
TEST_F(ConcurrentChange, FolderSwappedDuringTheRun) {
    const std::optional<Error> error = run(file("shared/out.bin"), "commit", [&] {
        ::rename(file("shared").c_str(), file("moved").c_str());
        ::mkdir(file("shared").c_str(), 0755);
    });
    EXPECT_FALSE(error) << error->what();
    EXPECT_EQ(folder.names(), (Names{"in.txt", "moved", "ro.bin", "shared"}));
    EXPECT_EQ(test::readFile(file("moved/out.bin")).size(), 20000u * 16);
    EXPECT_EQ(temporaries(file("shared")), Names{});
}

TEST_F(ConcurrentChange, TheDumpChangedWhileItWasRead) {
    struct Row {
        const char* name;
        std::function<void(const std::string&)> change;
    } rows[] = {
        {"truncated", [](const std::string& in) { ::truncate(in.c_str(), 0); }},
        // Its last line left too short: the change, not the line, is what is said.
        {"cut in mid-line",
         [](const std::string& in) {
             ::truncate(in.c_str(), 20000 * static_cast<off_t>(kLfLine.size()) - 10);
         }},
        {"appended to",
         [](const std::string& in) {
             std::ofstream(in, std::ios::binary | std::ios::app) << kLfLine;
         }},
        {"rewritten in place, same size",
         [](const std::string& in) {
             const int fd = ::open(in.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "FF", 2, 0), 2);
             ::close(fd);
         }},
        // Only the change time tells: the contents read again differ from what was read.
        {"rewritten in place, the modification time set back",
         [](const std::string& in) {
             pastChangeTime(in);
             struct stat before;
             ASSERT_EQ(::stat(in.c_str(), &before), 0);
             const int fd = ::open(in.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "FF", 2, 0), 2);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         }},
    };
    // A test (-t) ends as a conversion does.
    occurrence = 2; // after the first read: part of the dump was read as it was
    for (const Direction direction : {Direction::Image, Direction::Test})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (direction == Direction::Test ? ", test" : ""));
            test::writeFile(file("in.txt"), dump);
            test::writeFile(file("out.bin"), "old");
            const std::optional<Error> error = run(
                file("out.bin"), "read", [&] { row.change(file("in.txt")); }, direction);
            ASSERT_TRUE(error);
            EXPECT_STREQ(error->what(), "The dump changed while it was being read");
            EXPECT_EQ(error->path(), file("in.txt"));
            EXPECT_EQ(test::readFile(file("out.bin")), "old");
            EXPECT_EQ(temporaries(folder.path().string()), Names{});
        }
}

// A change of the dump's attributes alone moves its change time, as a change of contents does: the
// run reads again what it read, finds the same bytes and goes on (it once failed as "The dump
// changed", for a parallel job that only made a hard link to its input).
TEST_F(ConcurrentChange, TheDumpsAttributesChangedWhileItWasRead) {
    struct Row {
        const char* name;
        std::function<void(const std::string&)> change;
    } rows[] = {
        {"its mode", [](const std::string& in) { ASSERT_EQ(::chmod(in.c_str(), 0600), 0); }},
        {"another hard link",
         [](const std::string& in) { ASSERT_EQ(::link(in.c_str(), (in + ".link").c_str()), 0); }},
        {"its access time",
         [](const std::string& in) {
             const struct timespec times[2] = {{1, 0}, {0, UTIME_OMIT}};
             ASSERT_EQ(::utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
         }},
        {"an extended attribute",
         [](const std::string& in) {
             if (::setxattr(in.c_str(), "user.note", "x", 1, 0) != 0)
                 ASSERT_EQ(::chmod(in.c_str(), 0640), 0); // no user attributes here: the mode
         }},
        {"its owner",
         [](const std::string& in) {
             // Root gives it away; anyone else gives it to themselves again, which moves the
             // change time all the same.
             const uid_t owner = ::geteuid() == 0 ? 1 : ::geteuid();
             ASSERT_EQ(::chown(in.c_str(), owner, static_cast<gid_t>(-1)), 0);
         }},
    };
    const std::string image = [&] {
        std::string bytes;
        for (int i = 0; i < 20000; ++i)
            for (char b = 0; b < 16; ++b)
                bytes += b;
        return bytes;
    }();
    occurrence = 2;
    for (const Direction direction : {Direction::Image, Direction::Test})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (direction == Direction::Test ? ", test" : ""));
            ::unlink(file("in.txt").c_str());
            ::unlink(file("in.txt.link").c_str());
            test::writeFile(file("in.txt"), dump);
            test::writeFile(file("out.bin"), "old");
            struct stat before;
            ASSERT_EQ(::stat(file("in.txt").c_str(), &before), 0);
            const std::optional<Error> error = run(
                file("out.bin"), "read",
                [&] {
                    pastChangeTime(file("in.txt"));
                    row.change(file("in.txt"));
                },
                direction);
            EXPECT_FALSE(error) << error->what();
            struct stat after;
            ASSERT_EQ(::stat(file("in.txt").c_str(), &after), 0);
            EXPECT_NE(after.st_ctim.tv_nsec + after.st_ctim.tv_sec * 1000000000ll,
                      before.st_ctim.tv_nsec + before.st_ctim.tv_sec * 1000000000ll)
                << "the change time moved";
            if (direction == Direction::Image)
                EXPECT_EQ(test::readFile(file("out.bin")), image);
            EXPECT_EQ(temporaries(folder.path().string()), Names{});
        }
}

// An image that changes while its dump is written (-d) says so, whatever length it is left with,
// and the dump's file is left as it was.
TEST_F(ConcurrentChange, TheImageChangedWhileItWasRead) {
    const std::string image(20000 * 16, '\x5A'); // more than one read
    struct Row {
        const char* name;
        std::function<void(const std::string&)> change;
    } rows[] = {
        {"shrunk to no multiple of 16",
         [&](const std::string& in) { ::truncate(in.c_str(), image.size() - 5); }},
        {"shrunk to a multiple of 16", [](const std::string& in) { ::truncate(in.c_str(), 1600); }},
        {"appended to",
         [](const std::string& in) {
             std::ofstream(in, std::ios::binary | std::ios::app) << std::string(16, 'x');
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::writeFile(file("in.bin"), image);
        test::writeFile(file("out.txt"), "old");
        const std::optional<Error> error = run(
            file("out.txt"), "read", [&] { row.change(file("in.bin")); }, Direction::Dump,
            "in.bin");
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "The image changed while it was being read");
        EXPECT_EQ(error->path(), file("in.bin"));
        EXPECT_EQ(test::readFile(file("out.txt")), "old");
        EXPECT_EQ(temporaries(folder.path().string()), Names{});
    }
}

// A dump another program still has open for writing is refused before anything is made; Linux
// tells through a read lease, which cannot be taken on such a file.
TEST_F(ConcurrentChange, DumpHeldOpenForWriting) {
#ifndef __linux__
    GTEST_SKIP() << "only Linux tells whether a file is open for writing";
#endif
    const int writer = ::open(file("in.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    test::ScriptedDialogs dialogs;
    dialogs.input = file("in.txt");
    try {
        runConversion(dialogs, *native);
        ADD_FAILURE() << "converted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "I/O error 32");
        EXPECT_EQ(error.path(), file("in.txt"));
    }
    EXPECT_FALSE(dialogs.askedForOutput);
    ::close(writer);
    EXPECT_EQ(runConversion(dialogs, *native).outcome, RunOutcome::Converted)
        << "closed, it converts";
}

} // namespace
} // namespace vorel
