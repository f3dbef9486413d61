/*
 * Tests the conversion of a text dump to a binary image from end to end. ConversionRunTest drives
 * runConversion with scripted open and save dialogs on the real file system in a temporary folder,
 * and the JobRun tests drive a Job over inputs and targets held in memory. The fixture's run
 * helper turns the outcome into -1 or into a thrown Error's code, and keeps the message and path
 * for later checks. The tests check the names proposed, the bytes written, what a failure or a
 * cancel leaves in the folder, the progress reports for sequential and parallel reading, and that
 * a run driven step by step writes what a whole run writes.
 */
#include "conversion/DialogRun.h"

#include "platform/Error.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>

namespace vorel {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

using test::kLineImage;
using test::repeated;
// A dump line ended by CR LF; one row mixes it with an LF-ended line, so both endings are read in
// one file.
const std::string kCrLfLine = test::kLine + "\r\n";

// Each of these lines converts to one kLineImage, as the progress test below checks.
std::string manyLines(std::size_t count) {
    return test::manyLines(count, "\r\n");
}

class ConversionRunTest : public ::testing::Test {
protected:
    // The real file system, so the folder checks below see what the run leaves on disk.
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    test::TempFolder folder;
    // Answers the open and save dialogs from its input and output fields, and records whether the
    // save dialog was reached and which name it proposed.
    test::ScriptedDialogs dialogs;

    // Runs the conversion and returns the error's code, or -1 after a success or a cancel.
    int run(RunOutcome expected = RunOutcome::Converted, Progress* progress = nullptr,
            const Reading& reading = {}) {
        // The outcome is checked only when no Error escapes. A thrown Error skips that check and
        // returns its code, which can be 0 and so differs from the -1 of a success.
        try {
            Settings settings;
            settings.progress = progress;
            settings.reading = reading;
            EXPECT_EQ(runConversion(dialogs, *files, settings).outcome, expected);
            return -1;
        } catch (const Error& error) {
            lastError = error.what();
            lastErrorPath = error.path();
            return error.code();
        }
    }
    // These are set only when an Error is caught, so a caller that loops clears them first.
    std::string lastError;
    std::string lastErrorPath;
};

TEST_F(ConversionRunTest, ConvertsToTheProposedNameBesideTheInput) {
    // The STE line between the two data lines becomes 256 zero bytes in the image.
    test::writeFile(folder.file("board.txt"), kCrLfLine + "STE\n" + kCrLfLine);
    dialogs.input = folder.file("board.txt");
    EXPECT_EQ(run(), -1);
    // The proposed save name is the input's name with its extension replaced by .bin.
    EXPECT_EQ(dialogs.proposedName, "board.bin");
    EXPECT_EQ(test::readFile(folder.file("board.bin")),
              kLineImage + std::string(256, '\0') + kLineImage);
    // Only the two files remain, so no temporary file is left beside the output.
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
}

TEST_F(ConversionRunTest, CancelAtOpenTouchesNothing) {
    // No input is chosen: the run ends as Cancelled before the save question.
    dialogs.input = std::nullopt;
    EXPECT_EQ(run(RunOutcome::Cancelled), -1);
    EXPECT_FALSE(dialogs.askedForOutput);
    EXPECT_TRUE(folder.names().empty());
}

// What a folder holds: each entry's name and, for a file, its bytes.
std::map<std::string, std::string> contents(const test::TempFolder& folder) {
    std::map<std::string, std::string> all;
    // Folders are recorded as "(folder)", so a folder that was created also shows as a change.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        all[entry.path().filename().string()] =
            entry.is_regular_file() ? test::readFile(entry.path().string()) : "(folder)";
    return all;
}

// What a failed row expects: the Error's code, its message, optionally its path, and whether the
// save dialog was reached before the failure.
struct Failure {
    int code;
    const char* message;
    const char* path; // in the test's folder; nullptr: not checked
    bool asksForOutput;
};

// A run that fails leaves the folder as it found it: every file keeps its bytes, none is added.
struct FailedRun {
    const char* name;
    void (*prepare)(const test::TempFolder& folder);
    const char* input;
    const char* output; // nullptr: the proposed name
    Failure failure;
};

void nothing(const test::TempFolder&) {}

void aDump(const test::TempFolder& folder) {
    test::writeFile(folder.file("board.txt"), kCrLfLine);
}

// Adds an old output whose bytes must survive the failure.
void aDumpAndAnImage(const test::TempFolder& folder) {
    aDump(folder);
    test::writeFile(folder.file("board.bin"), "old image");
}

// Input problems fail before the save question, so their rows expect asksForOutput false; output
// problems and the bad line come after it.
const FailedRun kFailedRuns[] = {
    {"MissingInputIsReportedBeforeTheSaveQuestion",
     nothing,
     "absent.txt",
     nullptr,
     {code::kFileNotFound, "File not found", "absent.txt", false}},
    {"InputInAMissingFolderIsAnInvalidName",
     nothing,
     "no-such-folder/board.txt",
     nullptr,
     {code::kInvalidFilename, "Invalid filename", nullptr, false}},
    {"InputThatIsAFolderIsDenied",
     [](const test::TempFolder& folder) { fs::create_directory(folder.file("dump.txt")); },
     "dump.txt",
     nullptr,
     {code::kAccessDenied, "File access denied", nullptr, false}},
    {"ReadOnlyOutputIsKept",
     [](const test::TempFolder& folder) {
         aDumpAndAnImage(folder);
         // Only read bits are left, so the old image cannot be replaced and must keep its bytes.
         fs::permissions(folder.file("board.bin"), fs::perms::owner_read | fs::perms::group_read);
     },
     "board.txt",
     nullptr,
     {code::kAccessDenied, "File access denied", nullptr, true}},
    {"OutputNamingTheInputIsASharingViolation",
     aDump,
     "board.txt",
     "board.txt",
     {code::kSharingViolation, "I/O error 32", nullptr, true}},
    {"MissingOutputFolderIsAnInvalidName",
     aDump,
     "board.txt",
     "no-such-folder/board.bin",
     {code::kInvalidFilename, "Invalid filename", "no-such-folder/board.bin", true}},
    {"BadLineAfterGoodOnesLeavesTheOldOutput",
     [](const test::TempFolder& folder) {
         // The old board.bin made here must outlast a failure found after part of the new image is
         // written.
         aDumpAndAnImage(folder);
         // More than one writer's buffer of image before the bad line.
         test::writeFile(folder.file("board.txt"), manyLines(200000) + "00 01 zz\n");
     },
     "board.txt",
     nullptr,
     {0, "Line 200001: too short for 16 hex pairs", "board.txt", true}},
};

// Each row gets a fresh folder and fresh dialogs, so no file and no askedForOutput value carries
// over. The error fields are cleared so that a row that did not throw compares against empty text.
TEST_F(ConversionRunTest, AFailedRunLeavesTheFolderAsItWas) {
    for (const FailedRun& row : kFailedRuns) {
        SCOPED_TRACE(row.name);
        const test::TempFolder rowFolder;
        row.prepare(rowFolder);
        // The snapshot is taken after preparing, so the comparison covers exactly what the run
        // did.
        const auto before = contents(rowFolder);
        dialogs = test::ScriptedDialogs();
        dialogs.input = rowFolder.file(row.input);
        if (row.output)
            dialogs.output = rowFolder.file(row.output);
        lastError.clear();
        lastErrorPath.clear();

        EXPECT_EQ(run(), row.failure.code);
        EXPECT_EQ(lastError, row.failure.message);
        if (row.failure.path) {
            EXPECT_EQ(lastErrorPath, rowFolder.file(row.failure.path));
        }
        EXPECT_EQ(dialogs.askedForOutput, row.failure.asksForOutput);
        EXPECT_TRUE(contents(rowFolder) == before) << "the folder changed";
    }
}

TEST_F(ConversionRunTest, CancelAtSaveCreatesAndChangesNothing) {
    test::writeFile(folder.file("board.txt"), kCrLfLine);
    test::writeFile(folder.file("board.bin"), "old image");
    dialogs.input = folder.file("board.txt");
    dialogs.output = std::nullopt;
    EXPECT_EQ(run(RunOutcome::Cancelled), -1);
    EXPECT_TRUE(dialogs.askedForOutput);
    EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
    EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
}

TEST_F(ConversionRunTest, ExistingOutputIsReplaced) {
    test::writeFile(folder.file("board.txt"), kCrLfLine);
    // The old output is longer than the new image, so equal bytes show the file was replaced and
    // not overwritten in place.
    test::writeFile(folder.file("board.bin"), std::string(1000, 'x'));
    dialogs.input = folder.file("board.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(test::readFile(folder.file("board.bin")), kLineImage);
}

TEST_F(ConversionRunTest, EmptyInputGivesAnEmptyImage) {
    // An empty dump still creates the output, with zero bytes.
    test::writeFile(folder.file("empty.txt"), "");
    dialogs.input = folder.file("empty.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(fs::exists(folder.file("empty.bin")));
    EXPECT_EQ(fs::file_size(folder.file("empty.bin")), 0u);
}

// Stands in for a progress window: notes what it is told, and asks to stop after `stopAfter`
// reads or chunks.
struct RecordingProgress : Progress {
    // SIZE_MAX keeps stopRequested false for any real run.
    std::size_t stopAfter = SIZE_MAX;
    std::vector<std::uint64_t> bytesRead;
    std::optional<std::uint64_t> total;
    std::size_t updatesAfterStop = 0;

    // An update that arrives once stopRequested already answers true is counted in
    // updatesAfterStop before it is recorded.
    void update(std::uint64_t read, std::optional<std::uint64_t> totalBytes) override {
        if (bytesRead.size() >= stopAfter)
            ++updatesAfterStop;
        bytesRead.push_back(read);
        total = totalBytes;
    }
    // With stopAfter at 1, the stop is asked for right after the first update.
    bool stopRequested() override { return bytesRead.size() >= stopAfter; }
};

// Every way of reading, with reads and chunks small enough for several of them: progress and cancel
// stay on the run's thread whoever reads.
std::vector<Reading> everyWayOfReading() {
    std::vector<Reading> ways;
    for (const Reading::Way way : {Reading::Way::Sequential, Reading::Way::Parallel}) {
        Reading options;
        options.way = way;
        // 64 KiB reads and three workers keep reads and chunks small, so the 20,000-line dumps
        // below give more than two progress reports in both ways.
        options.readSize = 64 * 1024;
        options.workers = 3;
        ways.push_back(options);
    }
    return ways;
}

TEST_F(ConversionRunTest, ProgressHearsOfEveryReadOrChunkWithTheDumpsSize) {
    const std::string dump = manyLines(20000); // several reads and chunks
    test::writeFile(folder.file("board.txt"), dump);
    dialogs.input = folder.file("board.txt");
    for (const Reading& reading : everyWayOfReading()) {
        SCOPED_TRACE(reading.way == Reading::Way::Parallel ? "parallel" : "sequential");
        RecordingProgress progress;
        EXPECT_EQ(run(RunOutcome::Converted, &progress, reading), -1);
        // More than two reports show the progress is reported as the run goes, and their order
        // never goes down, even when workers read in parallel.
        ASSERT_GT(progress.bytesRead.size(), 2u);
        EXPECT_TRUE(std::is_sorted(progress.bytesRead.begin(), progress.bytesRead.end()));
        // The last report and the total both equal the dump's size in bytes.
        EXPECT_EQ(progress.bytesRead.back(), dump.size());
        EXPECT_EQ(progress.total, dump.size());
        EXPECT_EQ(test::readFile(folder.file("board.bin")), repeated(kLineImage, 20000));
    }
}

// A stop asked in mid-run is a cancel: nothing further is read, the old output stays and the
// temporary image is gone.
TEST_F(ConversionRunTest, StopInMidRunIsACancelThatKeepsTheOldOutput) {
    test::writeFile(folder.file("board.txt"), manyLines(20000));
    dialogs.input = folder.file("board.txt");
    for (const Reading& reading : everyWayOfReading()) {
        SCOPED_TRACE(reading.way == Reading::Way::Parallel ? "parallel" : "sequential");
        test::writeFile(folder.file("board.bin"), "old image");
        RecordingProgress progress;
        // Stop after the first report: exactly one update arrives and none comes after the stop.
        progress.stopAfter = 1;
        EXPECT_EQ(run(RunOutcome::Cancelled, &progress, reading), -1);
        EXPECT_EQ(progress.bytesRead.size(), 1u);
        EXPECT_EQ(progress.updatesAfterStop, 0u);
        EXPECT_EQ(test::readFile(folder.file("board.bin")), "old image");
        // The temporary image is removed, leaving only the two original files.
        EXPECT_EQ(folder.names(), (Names{"board.bin", "board.txt"}));
    }
}

// A target in memory that tells what it received and how it ended.
struct Received {
    std::string bytes;
    // Set by commit; discarded is set by the target's destructor when no commit came.
    bool committed = false;
    bool discarded = false;
};

// An OutputTarget over a Received record. Writes are appended to its bytes at once, so a caller
// can watch them grow between steps.
class MemoryTarget : public OutputTarget {
public:
    explicit MemoryTarget(Received& received) : file_(received), received_(received) {}
    // The destructor sets discarded, so a target released without a commit reads as discarded.
    ~MemoryTarget() override { received_.discarded = !received_.committed; }
    OutputFile& file() override { return file_; }
    void commit() override { received_.committed = true; }
    const std::string& path() const override { return file_.path(); }

private:
    struct File : OutputFile {
        explicit File(Received& received) : received(received) {}
        void write(const void* data, std::size_t size) override {
            received.bytes.append(static_cast<const char*>(data), size);
        }
        void close() override {}
        const std::string& path() const override { return name; }
        Received& received;
        // This name is returned as the target's path; no file on disk is involved.
        std::string name = "memory";
    };
    File file_;
    Received& received_;
};

// A local enum of the three directions a Job can start in, separate from the cli Direction.
enum class Direction { Image, Dump, Test };

// Starts a run in the given direction, writing into received. A test run takes no target, so
// received stays untouched for Direction::Test.
std::unique_ptr<JobRun> start(Job& job, Direction direction, Received& received,
                              const Settings& settings) {
    switch (direction) {
    case Direction::Image:
        return job.startImage(std::make_unique<MemoryTarget>(received), settings);
    case Direction::Dump:
        return job.startDump(std::make_unique<MemoryTarget>(received), settings);
    case Direction::Test:
        break;
    }
    // Reached only for Direction::Test, after the switch's break.
    return job.startTest(settings);
}

// A frame that drives a run a step at a time from an input without a path (the web edition's
// worker, which awaits each step's writes) sees the output grow between steps and ends with what
// the whole-file call gives, in every direction and way of reading.
TEST(JobRun, AStepAtATimeGivesWhatTheWholeRunGives) {
    // The image is 20,000 copies of kLineImage, and it also serves as the input of the dump
    // direction.
    const std::string dump = manyLines(20000);
    const std::string image = repeated(kLineImage, 20000);
    struct Row {
        const char* name;
        Direction direction;
        std::string input;
    } rows[] = {{"image", Direction::Image, dump},
                {"dump", Direction::Dump, image},
                {"test", Direction::Test, dump}};
    for (const Row& row : rows)
        for (Reading reading : everyWayOfReading()) {
            SCOPED_TRACE(std::string(row.name) + ", " +
                         (reading.way == Reading::Way::Parallel ? "parallel" : "sequential"));
            Settings settings;
            settings.reading = reading;
            Received whole;
            Job wholeJob(std::make_unique<test::MemoryInput>(row.input), "board.txt");
            // The reference run: finish alone drives it to the end.
            const JobResult expected = start(wholeJob, row.direction, whole, settings)->finish();

            Received stepped;
            Job job(std::make_unique<test::MemoryInput>(row.input), "board.txt");
            std::unique_ptr<JobRun> run = start(job, row.direction, stepped, settings);
            std::vector<std::size_t> sizes;
            // step returns false once the run has nothing left, and the target's size is noted
            // after each step that returns true.
            while (run->step())
                sizes.push_back(stepped.bytes.size());
            const JobResult result = run->finish();
            EXPECT_GT(sizes.size(), 2u);
            EXPECT_EQ(result.outcome, RunOutcome::Converted);
            EXPECT_EQ(result.counts.lines(), 20000u);
            EXPECT_EQ(result.counts.imageBytes, expected.counts.imageBytes);
            // A test run has no target to commit; the other directions commit theirs.
            EXPECT_EQ(stepped.committed, row.direction != Direction::Test);
            EXPECT_TRUE(stepped.bytes == whole.bytes);
            if (row.direction == Direction::Image)
                EXPECT_TRUE(stepped.bytes == image);
            // A size strictly between empty and final shows that output reached the target before
            // the end.
            if (row.direction != Direction::Test)
                EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [&](std::size_t size) {
                    return size > 0 && size < stepped.bytes.size();
                })) << "nothing reached the target before the end";
        }
}

// A run the frame drops before its end (a Cancel between steps) discards its target.
TEST(JobRun, ADroppedRunDiscardsItsTarget) {
    // Two steps, then the run is released before finish, so the target's destructor must see no
    // commit.
    for (const Direction direction : {Direction::Image, Direction::Dump}) {
        Received received;
        Job job(std::make_unique<test::MemoryInput>(
                    direction == Direction::Image ? manyLines(20000) : repeated(kLineImage, 20000)),
                "board.txt");
        std::unique_ptr<JobRun> run = start(job, direction, received, {});
        EXPECT_TRUE(run->step());
        EXPECT_TRUE(run->step());
        run.reset();
        EXPECT_TRUE(received.discarded);
        EXPECT_FALSE(received.committed);
    }
}

// A dump read sequentially is read through read(), a parallel one at offsets: a test (-t) reads as
// the conversion does, as asked.
TEST(JobRun, ATestReadsAsAConversionDoes) {
    // Counts which reading call the job uses. The counters are atomic because parallel workers
    // call readAt.
    struct CountingInput : test::MemoryInput {
        using MemoryInput::MemoryInput;
        std::size_t read(void* buffer, std::size_t size) override {
            ++reads;
            return MemoryInput::read(buffer, size);
        }
        std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
            ++readsAt;
            return MemoryInput::readAt(buffer, size, offset);
        }
        std::atomic<int> reads{0};
        std::atomic<int> readsAt{0}; // by the workers too
    };
    for (const Direction direction : {Direction::Image, Direction::Test})
        for (const Reading& reading : everyWayOfReading()) {
            const bool parallel = reading.way == Reading::Way::Parallel;
            SCOPED_TRACE(std::string(direction == Direction::Test ? "test" : "image") +
                         (parallel ? ", parallel" : ", sequential"));
            auto owned = std::make_unique<CountingInput>(manyLines(20000));
            CountingInput& input = *owned;
            Job job(std::move(owned), "board.txt");
            Settings settings;
            settings.reading = reading;
            Received received;
            EXPECT_EQ(start(job, direction, received, settings)->finish().outcome,
                      RunOutcome::Converted);
            // Sequential reading uses read only and parallel reading uses readAt only, for a test
            // run as for an image.
            EXPECT_EQ(input.reads == 0, parallel);
            EXPECT_EQ(input.readsAt == 0, !parallel);
        }
}

} // namespace
} // namespace vorel
