// Every operation of a conversion run fails in turn, with each kind of error, once or for good:
// the run reports exactly that error, and the folder is as it was before the run.

#include "conversion/ConversionRun.h"

#include "platform/Error.h"
#include "tests/faults/FaultyFileSystem.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace vorel {
namespace {

using Mode = test::FaultyFileSystem::Mode;
using Names = std::vector<std::string>;

struct FaultKind {
    const char* name;
    test::FaultyFileSystem::MakeError makeError;
    const char* message;
};

// EIO is 5 on POSIX: read through the message table it would pass for "File access denied".
const FaultKind kFaultKinds[] = {
    {"disk full", [](const std::string& p) { return Error::fromCode(code::kDiskFull, p); },
     "Disk full"},
    {"access denied", [](const std::string& p) { return Error::fromCode(code::kAccessDenied, p); },
     "File access denied"},
    {"I/O error", [](const std::string& p) { return Error::ioError(5, p); }, "I/O error 5"},
};

// A dump whose image takes more than one write (the run writes 1 MiB blocks) and whose text takes
// several reads (the faulty layer hands out 64 KiB a read).
std::string makeDump() {
    const std::string line =
        "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n";
    std::string dump;
    for (int i = 0; i < 4500; ++i)
        dump += "STE\r\n" + line;
    return dump;
}

std::string makeImage() {
    const std::string bytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);
    std::string image;
    for (int i = 0; i < 4500; ++i)
        image += std::string(256, '\0') + bytes;
    return image;
}

TEST(FaultLoop, EveryFailedOperationIsReportedAndLeavesTheFolderAsItWas) {
    const std::string dump = makeDump();
    const std::string image = makeImage();
    const std::unique_ptr<FileSystem> native = makeNativeFileSystem();

    for (const FaultKind& kind : kFaultKinds)
        for (const Mode mode : {Mode::Once, Mode::FromThenOn})
            for (const bool outputExists : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) +
                             (mode == Mode::Once ? ", once" : ", from then on") +
                             (outputExists ? ", over an existing output" : ", no output yet"));
                std::set<std::string> failedOperations;
                bool finished = false;
                for (std::size_t failAt = 1; !finished && failAt < 100; ++failAt) {
                    SCOPED_TRACE("operation " + std::to_string(failAt) + " fails");
                    test::TempFolder folder;
                    const std::string input = folder.file("board.txt");
                    const std::string output = folder.file("board.bin");
                    test::writeFile(input, dump);
                    if (outputExists)
                        test::writeFile(output, "old image");
                    const Names before = folder.names();

                    test::FaultyFileSystem files(*native, failAt, mode, kind.makeError);
                    test::ScriptedDialogs dialogs;
                    dialogs.input = input;
                    try {
                        EXPECT_EQ(runConversion(dialogs, files), RunOutcome::Converted);
                        ASSERT_FALSE(files.injected()) << "failed at " << files.injectedAt();
                        finished = true;
                    } catch (const Error& error) {
                        ASSERT_TRUE(files.injected()) << error.what();
                        failedOperations.insert(files.injectedAt());
                        SCOPED_TRACE("failed at " + files.injectedAt());
                        EXPECT_EQ(error.what(), std::string(kind.message));
                        EXPECT_EQ(error.code(), files.injected()->code());
                        EXPECT_EQ(error.path(), files.injected()->path());
                        EXPECT_EQ(folder.names(), before) << "a temporary file is left";
                        if (outputExists) {
                            EXPECT_EQ(test::readFile(output), "old image");
                        }
                    }
                    EXPECT_EQ(test::readFile(input), dump);
                    if (finished) {
                        EXPECT_EQ(test::readFile(output), image);
                        EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
                    }
                }
                EXPECT_TRUE(finished);
                // Each kind of operation the run does has failed at least once.
                EXPECT_EQ(failedOperations,
                          (std::set<std::string>{"open", "read", "open output", "write",
                                                 "close input", "close output", "commit"}));
            }
}

} // namespace
} // namespace vorel
