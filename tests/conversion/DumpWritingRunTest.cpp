/*
 * Drives the dump-writing run from start to finish on real files in a temporary folder. Scripted
 * dialogs supply the input and output paths, runDumpWriting writes the dump next to the image, and
 * runConversion turns the dump back into an image. The fixture's run sets the line ending in
 * Settings and folds any thrown Error into one "path: message" string, empty on success, so each
 * test compares a single value.
 */
#include "conversion/DialogRun.h"

#include "platform/Error.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

using Names = std::vector<std::string>;

class DumpWritingRunTest : public ::testing::Test {
protected:
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    test::TempFolder folder;
    test::ScriptedDialogs dialogs;

    // counts is filled only when a pointer is given and no Error was thrown; an outcome other than
    // Converted fails the test but still returns an empty string.
    std::string run(LineEnding ending = LineEnding::Lf, DumpCounts* counts = nullptr) {
        try {
            Settings settings;
            settings.lineEnding = ending;
            const JobResult result = runDumpWriting(dialogs, *files, settings);
            EXPECT_EQ(result.outcome, RunOutcome::Converted);
            if (counts)
                *counts = result.counts;
            return {};
        } catch (const Error& error) {
            return error.path() + ": " + error.what();
        }
    }
};

// The whole way there and back through files: the dump beside the image, converted back into
// another image, is the same bytes.
TEST_F(DumpWritingRunTest, WritesTheDumpBesideTheImageAndItConvertsBack) {
    std::string image(1024, '\0');
    for (std::size_t i = 0; i < 300; ++i)
        image[i] = static_cast<char>(i * 7 + 1);
    test::writeFile(folder.file("fw.bin"), image);
    dialogs.input = folder.file("fw.bin");
    DumpCounts counts;
    EXPECT_EQ(run(LineEnding::CrLf, &counts), "");
    EXPECT_EQ(dialogs.proposedName, "fw.txt");
    // Bytes 300 to 1023 are zero. The first 19 lines hold the nonzero bytes, so the next line
    // start is 304 and 720 zeros lie ahead of it: two blocks of 256, then 13 zero data lines,
    // making 19 + 13 = 32 data lines.
    EXPECT_EQ(counts.zeroBlockLines, 2u);
    EXPECT_EQ(counts.dataLines, 32u);
    // A line is 47 hex characters, two spaces and 16 text characters, 65 in all, so 67 with CR LF
    // is exactly the first line.
    EXPECT_EQ(test::readFile(folder.file("fw.txt")).substr(0, 67),
              "01 08 0F 16 1D 24 2B 32 39 40 47 4E 55 5C 63 6A  .....$+29@GNU\\cj\r\n");

    dialogs.input = folder.file("fw.txt");
    dialogs.output = folder.file("again.bin");
    EXPECT_EQ(runConversion(dialogs, *files).outcome, RunOutcome::Converted);
    EXPECT_EQ(test::readFile(folder.file("again.bin")), image);
}

// An image no dump can hold: said before the output is asked for, and nothing is created.
TEST_F(DumpWritingRunTest, ALengthNoMultipleOf16CreatesNothing) {
    test::writeFile(folder.file("odd.bin"), std::string(4097, 'x'));
    test::writeFile(folder.file("odd.txt"), "old");
    dialogs.input = folder.file("odd.bin");
    EXPECT_EQ(run(), folder.file("odd.bin") +
                         ": The image is 4097 bytes long; a dump holds whole lines of 16 bytes");
    // The length is refused before the output dialog opens, so the existing odd.txt keeps its old
    // contents and no other file appears.
    EXPECT_FALSE(dialogs.askedForOutput);
    EXPECT_EQ(folder.names(), (Names{"odd.bin", "odd.txt"}));
    EXPECT_EQ(test::readFile(folder.file("odd.txt")), "old");
}

} // namespace
} // namespace vorel
