/*
 * Checks the output name proposed for a dump and the folder part of its path. Each row gives the
 * separator set, "/" for POSIX paths and backslash plus colon for Windows ones, so one rule is
 * tested under both.
 */
#include "conversion/OutputName.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

constexpr std::string_view kPosix = "/";
constexpr std::string_view kWindows = "\\:";

// Only the part after the last separator is named. Its last dot, in any case, starts the
// extension, so ".profile" becomes ".bin". A name with no dot gets ".bin" appended. A character
// outside the separator set stays part of the name, as "dir\\board.txt" does under POSIX. "C:"
// counts as a folder because the colon is a separator.
TEST(OutputName, ProposesTheInputsNameWithBin) {
    struct Row {
        std::string_view separators;
        const char* input;
        const char* proposed;
        const char* folder;
    } rows[] = {
        {kPosix, "board.txt", "board.bin", ""},
        {kPosix, "dump", "dump.bin", ""},
        {kPosix, "a.b.txt", "a.b.bin", ""},
        {kPosix, "/home/me/x.y/dump", "dump.bin", "/home/me/x.y/"},
        {kPosix, "logs/board.TXT", "board.bin", "logs/"},
        {kPosix, "name.", "name.bin", ""},
        {kPosix, ".profile", ".bin", ""},
        {kPosix, "dir\\board.txt", "dir\\board.bin", ""},
        {kWindows, "C:\\Dumps\\board.txt", "board.bin", "C:\\Dumps\\"},
        {kWindows, "C:\\x.y\\dump", "dump.bin", "C:\\x.y\\"},
        {kWindows, "C:board.txt", "board.bin", "C:"},
        {kWindows, "\\\\server\\share\\a.b.hex", "a.b.bin", "\\\\server\\share\\"},
        {kWindows, "dir/board.txt", "dir/board.bin", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(proposedOutputName(row.input, row.separators), row.proposed);
        EXPECT_EQ(folderOf(row.input, row.separators), row.folder);
    }
}

} // namespace
} // namespace vorel
