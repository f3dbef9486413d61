#include "conversion/ConversionRun.h"

#include "platform/Error.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace vorel {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string kLine = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n";
const std::string kLineImage("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F",
                             16);

class ConversionRunTest : public ::testing::Test {
protected:
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    test::TempFolder folder;
    test::ScriptedDialogs dialogs;

    // Runs the conversion and returns the error's code, or -1 after a success or a cancel.
    int run(RunOutcome expected = RunOutcome::Converted, Progress* progress = nullptr,
            const ReadingOptions& reading = {}) {
        try {
            EXPECT_EQ(runConversion(dialogs, *files, DecoderPath::Best, progress, nullptr, reading),
                      expected);
            return -1;
        } catch (const Error& error) {
            lastError = error.what();
            lastErrorPath = error.path();
            return error.code();
        }
    }
    std::string lastError;
    std::string lastErrorPath;
};

TEST_F(ConversionRunTest, ConvertsToTheProposedNameBesideTheInput) {
    test::writeFile(folder.file("board.txt"), kLine + "STE\n" + kLine);
    dialogs.input = folder.file("board.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(dialogs.proposedName, "board.bin");
    EXPECT_EQ(test::readFile(folder.file("board.bin")),
              kLineImage + std::string(256, '\0') + kLineImage);
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
}

TEST_F(ConversionRunTest, CancelAtOpenTouchesNothing) {
    dialogs.input = std::nullopt;
    EXPECT_EQ(run(RunOutcome::Cancelled), -1);
    EXPECT_FALSE(dialogs.askedForOutput);
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(ConversionRunTest, MissingInputIsReportedBeforeTheSaveQuestion) {
    dialogs.input = folder.file("absent.txt");
    EXPECT_EQ(run(), code::kFileNotFound);
    EXPECT_EQ(lastError, "File not found");
    EXPECT_EQ(lastErrorPath, folder.file("absent.txt"));
    EXPECT_FALSE(dialogs.askedForOutput);
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(ConversionRunTest, InputInAMissingFolderIsAnInvalidName) {
    dialogs.input = folder.file("no-such-folder/board.txt");
    EXPECT_EQ(run(), code::kInvalidFilename);
    EXPECT_FALSE(dialogs.askedForOutput);
}

TEST_F(ConversionRunTest, CancelAtSaveCreatesAndChangesNothing) {
    test::writeFile(folder.file("board.txt"), kLine);
    test::writeFile(folder.file("board.bin"), "old image");
    dialogs.input = folder.file("board.txt");
    dialogs.output = std::nullopt;
    EXPECT_EQ(run(RunOutcome::Cancelled), -1);
    EXPECT_TRUE(dialogs.askedForOutput);
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
}

TEST_F(ConversionRunTest, ExistingOutputIsReplaced) {
    test::writeFile(folder.file("board.txt"), kLine);
    test::writeFile(folder.file("board.bin"), std::string(1000, 'x'));
    dialogs.input = folder.file("board.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(test::readFile(folder.file("board.bin")), kLineImage);
}

TEST_F(ConversionRunTest, ReadOnlyOutputIsKept) {
    test::writeFile(folder.file("board.txt"), kLine);
    test::writeFile(folder.file("board.bin"), "old image");
    fs::permissions(folder.file("board.bin"), fs::perms::owner_read | fs::perms::group_read);
    dialogs.input = folder.file("board.txt");
    EXPECT_EQ(run(), code::kAccessDenied);
    EXPECT_EQ(lastError, "File access denied");
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
}

TEST_F(ConversionRunTest, OutputNamingTheInputIsASharingViolation) {
    test::writeFile(folder.file("board.txt"), kLine);
    dialogs.input = folder.file("board.txt");
    dialogs.output = folder.file("board.txt");
    EXPECT_EQ(run(), code::kSharingViolation);
    EXPECT_EQ(lastError, "I/O error 32");
    EXPECT_EQ(test::readFile(folder.file("board.txt")), kLine);
    EXPECT_EQ(folder.names(), (Names{"board.txt"}));
}

TEST_F(ConversionRunTest, EmptyInputGivesAnEmptyImage) {
    test::writeFile(folder.file("empty.txt"), "");
    dialogs.input = folder.file("empty.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(fs::exists(folder.file("empty.bin")));
    EXPECT_EQ(fs::file_size(folder.file("empty.bin")), 0u);
}

TEST_F(ConversionRunTest, BadLineAfterGoodOnesLeavesTheOldOutput) {
    std::string dump;
    for (int i = 0; i < 200000; ++i) // more than one write block of image before the bad line
        dump += kLine;
    test::writeFile(folder.file("board.txt"), dump + "00 01 zz\n");
    test::writeFile(folder.file("board.bin"), "old image");
    dialogs.input = folder.file("board.txt");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(lastError, "Line 200001: too short for 16 hex pairs");
    EXPECT_EQ(lastErrorPath, folder.file("board.txt"));
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
}

TEST_F(ConversionRunTest, MissingOutputFolderIsAnInvalidName) {
    test::writeFile(folder.file("board.txt"), kLine);
    dialogs.input = folder.file("board.txt");
    dialogs.output = folder.file("no-such-folder/board.bin");
    EXPECT_EQ(run(), code::kInvalidFilename);
    EXPECT_EQ(lastErrorPath, folder.file("no-such-folder/board.bin"));
    EXPECT_EQ(folder.names(), (Names{"board.txt"}));
}

TEST_F(ConversionRunTest, InputThatIsAFolderIsDenied) {
    fs::create_directory(folder.file("dump.txt"));
    dialogs.input = folder.file("dump.txt");
    EXPECT_EQ(run(), code::kAccessDenied);
    EXPECT_FALSE(dialogs.askedForOutput);
}

// Stands in for a progress window: notes what it is told, and asks to stop after `stopAfter`
// blocks.
struct RecordingProgress : Progress {
    std::size_t stopAfter = SIZE_MAX;
    std::vector<std::uint64_t> bytesRead;
    std::optional<std::uint64_t> total;
    std::size_t blocksAfterStop = 0;

    void update(std::uint64_t read, std::optional<std::uint64_t> totalBytes) override {
        if (bytesRead.size() >= stopAfter)
            ++blocksAfterStop;
        bytesRead.push_back(read);
        total = totalBytes;
    }
    bool stopRequested() override { return bytesRead.size() >= stopAfter; }
};

std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

std::string manyLines(int count) {
    return repeated(kLine, count);
}

// Every way of reading, with blocks small enough for several of them: progress and cancel stay on
// the run's thread whoever reads.
std::vector<ReadingOptions> everyWayOfReading() {
    std::vector<ReadingOptions> ways;
    for (const ReadingPlan::Way way : {ReadingPlan::Way::InTurn, ReadingPlan::Way::SideBySide}) {
        ReadingOptions options;
        options.way = way;
        options.blockSize = 64 * 1024;
        options.workers = 3;
        ways.push_back(options);
    }
    return ways;
}

TEST_F(ConversionRunTest, ProgressHearsOfEveryBlockWithTheDumpsSize) {
    const std::string dump = manyLines(20000); // several read blocks
    test::writeFile(folder.file("board.txt"), dump);
    dialogs.input = folder.file("board.txt");
    for (const ReadingOptions& reading : everyWayOfReading()) {
        SCOPED_TRACE(readingWayName(*reading.way));
        RecordingProgress progress;
        EXPECT_EQ(run(RunOutcome::Converted, &progress, reading), -1);
        ASSERT_GT(progress.bytesRead.size(), 2u);
        EXPECT_TRUE(std::is_sorted(progress.bytesRead.begin(), progress.bytesRead.end()));
        EXPECT_EQ(progress.bytesRead.back(), dump.size());
        EXPECT_EQ(progress.total, dump.size());
        EXPECT_EQ(test::readFile(folder.file("board.bin")), repeated(kLineImage, 20000));
    }
}

// A stop asked in mid-run is a cancel: no further block is read, the old output stays and the
// temporary image is gone.
TEST_F(ConversionRunTest, StopInMidRunIsACancelThatKeepsTheOldOutput) {
    test::writeFile(folder.file("board.txt"), manyLines(20000));
    dialogs.input = folder.file("board.txt");
    for (const ReadingOptions& reading : everyWayOfReading()) {
        SCOPED_TRACE(readingWayName(*reading.way));
        test::writeFile(folder.file("board.bin"), "old image");
        RecordingProgress progress;
        progress.stopAfter = 1;
        EXPECT_EQ(run(RunOutcome::Cancelled, &progress, reading), -1);
        EXPECT_EQ(progress.bytesRead.size(), 1u);
        EXPECT_EQ(progress.blocksAfterStop, 0u);
        EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
        EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
    }
}

} // namespace
} // namespace vorel
