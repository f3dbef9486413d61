// Every operation of a conversion run fails in turn, with each kind of error, once or for good:
// the run reports exactly that error, and the folder is as it was before the run.

#include "conversion/DialogRun.h"
#include "conversion/LineReader.h"
#include "conversion/ReadingPlan.h"

#include "platform/Error.h"
#include "tests/faults/FaultyFileSystem.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A dump whose image begins with a hole, takes more than one write (the run writes 256 KiB at a
// time) and whose text takes several reads (the faulty layer hands out 64 KiB a read).
std::string makeDump(int lines) {
    const std::string line =
        "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n";
    std::string dump;
    for (int i = 0; i < 40; ++i) // zeros enough for holes in the file
        dump += "STE\r\n";
    for (int i = 0; i < lines; ++i)
        dump += "STE\r\n" + line;
    return dump;
}

std::string makeImage(int lines) {
    const std::string bytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);
    std::string image(40 * 256, '\0');
    for (int i = 0; i < lines; ++i)
        image += std::string(256, '\0') + bytes;
    return image;
}

// The dumps, read the way the run picks; and one of them decoded in parallel by three workers in
// chunks small enough that it holds many.
struct Dump {
    int lines;
    Reading reading;
};

std::vector<Dump> dumps() {
    Reading parallel;
    parallel.way = Reading::Way::Parallel;
    parallel.readSize = 32 * 1024;
    parallel.workers = 3;
    return {{3000, {}}, {4500, {}}, {4500, parallel}};
}

TEST(FaultLoop, EveryFailedOperationIsReportedAndLeavesTheFolderAsItWas) {
    const std::unique_ptr<FileSystem> native = makeNativeFileSystem();

    for (const auto& [lines, reading] : dumps())
        for (const FaultKind& kind : kFaultKinds)
            for (const Mode mode : {Mode::Once, Mode::FromThenOn})
                for (const bool outputExists : {true, false}) {
                    const std::string dump = makeDump(lines);
                    const std::string image = makeImage(lines);
                    SCOPED_TRACE(
                        std::string(reading.way == Reading::Way::Parallel ? "parallel, " : "") +
                        std::to_string(dump.size()) + " bytes, " + kind.name +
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
                            Settings settings;
                            settings.reading = reading;
                            EXPECT_EQ(runConversion(dialogs, files, settings).outcome,
                                      RunOutcome::Converted);
                            ASSERT_TRUE(files.injected().empty())
                                << "failed at " << files.injected().front().operation;
                            finished = true;
                        } catch (const Error& error) {
                            // Once, exactly one fault; from then on, a read on another thread
                            // and a write may both fail, and either may be the one reported.
                            const auto faults = files.injected();
                            const auto reported =
                                std::find_if(faults.begin(), faults.end(), [&](const auto& fault) {
                                    return fault.error.path() == error.path();
                                });
                            ASSERT_NE(reported, faults.end())
                                << error.what() << " " << error.path();
                            if (mode == Mode::Once) {
                                EXPECT_EQ(faults.size(), 1u);
                            }
                            failedOperations.insert(reported->operation);
                            SCOPED_TRACE("failed at " + reported->operation);
                            EXPECT_EQ(error.what(), std::string(kind.message));
                            EXPECT_EQ(error.code(), reported->error.code());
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
                    // Each kind of operation the run does has failed at least once. Read on
                    // other threads, the first chunks' reads and the hole at the start come in
                    // any order, so the Nth operation need not be the hole in any run.
                    std::set<std::string> expected = {"open",         "read",  "open output",
                                                      "skip zeros",   "write", "close input",
                                                      "close output", "commit"};
                    if (dump.size() > LineReader::kDefaultReadSize ||
                        reading.way != Reading::Way::Either) {
                        expected.erase("skip zeros");
                        failedOperations.erase("skip zeros");
                    }
                    EXPECT_EQ(failedOperations, expected);
                }
}

} // namespace
} // namespace vorel
