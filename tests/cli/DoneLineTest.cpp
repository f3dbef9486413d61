/*
 * Checks doneLine, the closing summary for one file, in each direction. For a conversion and a
 * test, the line count comes first with its data, STE and blank parts, then the bytes; for a
 * written dump the bytes come first and blank lines are not shown. Numbers get comma groups, and
 * one line or one byte is singular. Times below a second print in milliseconds with one decimal
 * (0.0012 s gives 1.2 ms), while 2.5 s prints as 2.50 s.
 */
#include "cli/DoneLine.h"

#include <gtest/gtest.h>

namespace vorel::cli {
namespace {

// The counts agree with 16 bytes for each data line and 256 for each STE line: 4,096 × 16 + 12 ×
// 256 = 68,608. Braced DumpCounts in the rows give data lines, STE lines, blank lines and bytes,
// in that order.
TEST(DoneLine, SaysWhatEachDirectionDid) {
    DumpCounts board;
    board.dataLines = 4096;
    board.zeroBlockLines = 12;
    board.imageBytes = 68608;
    struct Row {
        const char* name;
        Direction direction;
        DumpCounts counts;
        double seconds;
        const char* line;
    } rows[] = {
        {"a conversion", Direction::ToImage, board, 0.0012,
         "board: 4,108 lines (4,096 data, 12 STE, 0 blank), 68,608 bytes, 1.2 ms\n"},
        {"a test",
         Direction::Test,
         {2, 0, 1000, 32},
         2.5,
         "board: 1,002 lines (2 data, 0 STE, 1,000 blank), 32 bytes, 2.50 s\n"},
        {"a dump written", Direction::ToDump, board, 0.25,
         "board: 68,608 bytes, 4,108 lines (4,096 data, 12 STE), 250.0 ms\n"},
        {"billions",
         Direction::ToDump,
         {0, 4194304, 0, 1073741824},
         0,
         "board: 1,073,741,824 bytes, 4,194,304 lines (0 data, 4,194,304 STE), 0.0 ms\n"},
        {"one line",
         Direction::ToImage,
         {1, 0, 0, 16},
         0.001,
         "board: 1 line (1 data, 0 STE, 0 blank), 16 bytes, 1.0 ms\n"},
        {"one byte",
         Direction::ToDump,
         {1, 0, 0, 1},
         0.001,
         "board: 1 byte, 1 line (1 data, 0 STE), 1.0 ms\n"},
        {"a blank line, nothing else",
         Direction::Test,
         {0, 0, 1, 0},
         0.001,
         "board: 1 line (0 data, 0 STE, 1 blank), 0 bytes, 1.0 ms\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(doneLine("board", row.direction, row.counts, row.seconds), row.line);
    }
}

} // namespace
} // namespace vorel::cli
