/*
 * Checks the live progress line. progressText builds the text from a shown name, bytes read, an
 * optional total and the elapsed seconds, fitted to the terminal's width. displayColumns and
 * cutInTheMiddle measure and shorten names in terminal columns. ProgressLine decides when to write
 * that text through a writer callback, and injected clock and width functions let the tests step
 * time and resize the terminal. Each frame expected here starts with a carriage return and ends
 * with the erase-to-line-end sequence, so it overwrites the frame before it in place.
 */
#include "cli/ProgressLine.h"

#include "cli/DisplayColumns.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::cli {
namespace {

using namespace std::chrono_literals;

// Worked row: 3 << 29 bytes is 1.5 GiB of 2 << 30 = 2.0 GiB, which is 75%, and over 2 s the speed
// is 768 MiB/s. Without a total only the bytes and the speed show: 5000 B is 4.9 KiB and 2500 B/s
// is 2.4 KiB/s. A read past the total clamps at 100%, and a total of 0 shows no percentage.
TEST(ProgressText, ShowsReadOfTotalAndSpeed) {
    struct Row {
        const char* name;
        std::uint64_t read;
        std::optional<std::uint64_t> total;
        double seconds;
        std::string text;
    } rows[] = {
        {"known size", 3ull << 29, 2ull << 30, 2.0, "d.txt: 1.5 GiB of 2.0 GiB (75%), 768.0 MiB/s"},
        {"a pipe", 5000, std::nullopt, 2.0, "d.txt: 4.9 KiB, 2.4 KiB/s"},
        {"bytes", 512, 1000, 1.0, "d.txt: 512 B of 1000 B (51%), 512 B/s"},
        {"a file that grew stays at 100%", 3000, 1000, 1.0,
         "d.txt: 2.9 KiB of 1000 B (100%), 2.9 KiB/s"},
        {"an empty file", 0, 0, 1.0, "d.txt: 0 B of 0 B, 0 B/s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(progressText("d.txt", row.read, row.total, row.seconds), row.text);
    }
}

// Every row reads 2048 bytes in 2 s, so the parts are 2.0 KiB and 1.0 KiB/s, plus 50% with a total
// of 4096. As the columns shrink, parts go in turn: the speed first, then the byte counts, keeping
// the cut name with the percentage, then the name. Without a total the name goes first, then the
// speed, then the bytes.
TEST(ProgressText, FitsTheTerminal) {
    const std::string name = "/a/long/folder/path/to/the/dumps/of/today/board.txt";
    // 30 CJK characters: 60 columns in 90 bytes.
    std::string cjk;
    for (int i = 0; i < 30; ++i)
        cjk += "\xe6\x95\xb0"; // U+6570
    // The expected cut of the CJK name keeps whole characters on each side of the dots.
    const std::string cjkCut = [] {
        std::string text;
        for (int i = 0; i < 11; ++i)
            text += "\xe6\x95\xb0";
        return text + "..." + text + "\xe6\x95\xb0";
    }();
    struct Row {
        const char* name;
        std::string shownName;
        std::optional<std::uint64_t> total;
        std::size_t columns;
        std::string text;
    } rows[] = {
        {"a short name whole", "d.txt", 4096, 80, "d.txt: 2.0 KiB of 4.0 KiB (50%), 1.0 KiB/s"},
        {"a long name cut in the middle", name, 4096, 80,
         "/a/long/fold...ay/board.txt: 2.0 KiB of 4.0 KiB (50%), 1.0 KiB/s"},
        {"a long name whole where there is room", name, std::nullopt, 120,
         name + ": 2.0 KiB, 1.0 KiB/s"},
        {"CJK counted two columns a character", cjk, std::nullopt, 80,
         cjkCut + ": 2.0 KiB, 1.0 KiB/s"},
        {"no room for the speed", name, 4096, 48, "/a/l...txt: 2.0 KiB of 4.0 KiB (50%)"},
        {"the percentage after a short name", name, 4096, 20, "/a/l....txt: 50%"},
        // "2.0 KiB, 1.0 KiB/s" took 18 of the 20 columns, and the "^C" echoed after it wrapped
        // the line before its erase.
        {"no percentage: the bytes alone, room left for Ctrl+C's echo", name, std::nullopt, 20,
         "2.0 KiB"},
        {"no percentage: the bytes and the speed where Ctrl+C's echo fits too", name, std::nullopt,
         21, "2.0 KiB, 1.0 KiB/s"},
        {"below 20 columns the percentage alone", name, 4096, 19, "50%"},
        {"below 20 columns without a percentage, nothing", name, std::nullopt, 19, ""},
        {"no room even for the percentage", name, 4096, 3, ""},
        {"an unknown width is 80 columns", "d.txt", 4096, 0,
         "d.txt: 2.0 KiB of 4.0 KiB (50%), 1.0 KiB/s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = progressText(row.shownName, 2048, row.total, 2.0, row.columns);
        EXPECT_EQ(text, row.text);
        // This holds on every row: the text leaves at least three columns free, so the 18 columns
        // of text need 21 columns. A width of 0 is checked as 80.
        EXPECT_LT(displayColumns(text) + 2, row.columns > 0 ? row.columns : 80)
            << "the last column stays free, and two before it for the \"^C\" echoed on Ctrl+C";
    }
}

// Widths follow characters, not bytes: wide characters count two columns, combining marks and the
// joiner count zero, and bytes that do not form a valid sequence count one each.
TEST(DisplayColumns, CountsWhatATerminalDraws) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t columns;
    } rows[] = {
        {"ASCII", "board.txt", 9},
        {"two-byte letters, one column each", "\xc3\xa4\xc3\xb6", 2},
        {"CJK, two columns", "\xe6\x95\xb0\xe6\x8d\xae", 4},
        {"Hangul, two columns", "\xed\x95\x9c", 2},
        {"fullwidth forms, two columns", "\xef\xbc\xa1", 2},
        {"an emoji, two columns", "\xf0\x9f\x99\x82", 2},
        {"a combining mark, none", "e\xcc\x81", 1},
        {"a zero-width joiner, none", "a\xe2\x80\x8d", 1},
        {"a byte that is no UTF-8, one", "\xff", 1},
        {"a cut-off sequence, a column a byte", "\xe6\x95", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(displayColumns(row.text), row.columns);
    }
}

// The dots take three columns and the rest is split, with the odd column going to the start: 10
// letters in 9 columns keep 3 + 3, and in 8 columns keep 3 + 2. A wide character that does not fit
// its side is dropped whole, so 6 columns over four two-column characters give one character and
// the dots, 5 columns in all. At 2 columns even the dots are cut.
TEST(DisplayColumns, CutsInTheMiddleBetweenCharacters) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t columns;
        std::string cut;
    } rows[] = {
        {"fits", "board.txt", 9, "board.txt"},
        {"ASCII", "abcdefghij", 9, "abc...hij"},
        {"the start gets the odd column", "abcdefghij", 8, "abc...ij"},
        {"a wide character is never split", "\xe6\x95\xb0\xe6\x95\xb0\xe6\x95\xb0\xe6\x95\xb0", 6,
         "\xe6\x95\xb0..."},
        {"a mark stays on its letter",
         "e\xcc\x81"
         "bcdefgh",
         7,
         "e\xcc\x81"
         "b...gh"},
        {"the end starts on no lone mark", "abcdefg\xcc\x81h", 6, "ab...h"},
        {"nothing but dots", "abcdef", 2, ".."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string cut = cutInTheMiddle(row.text, row.columns);
        EXPECT_EQ(cut, row.cut);
        // The cut never exceeds the width asked for, even when it comes out narrower.
        EXPECT_LE(displayColumns(cut), row.columns);
    }
}

// A line that shows up only after the first second, is rewritten in place at most every refresh
// time, and is erased at the end.
TEST(ProgressLine, SilentAtFirstThenRewrittenInPlaceThenErased) {
    ProgressLine::Clock::time_point now{};
    std::string shown;
    {
        ProgressLine line(
            "d.txt", [&](std::string_view text) { shown += text; }, [&] { return now; });
        line.update(1024, 4096);
        // Nothing shows until a full second has passed since the start: 999 ms is still silent,
        // and 1 s is not.
        now += 999ms;
        line.update(2048, 4096);
        EXPECT_EQ(shown, "") << "a quick conversion shows nothing";

        now += 1ms;
        line.update(2048, 4096);
        // The speed is the bytes over the time since the start: 2048 B in 1.0 s is 2.0 KiB/s.
        EXPECT_EQ(shown, "\rd.txt: 2.0 KiB of 4.0 KiB (50%), 2.0 KiB/s\x1b[K");
        shown.clear();
        // 100 ms after a frame is too soon for another and 200 ms is not, so the refresh interval
        // lies between the two.
        now += 100ms;
        line.update(3072, 4096);
        EXPECT_EQ(shown, "") << "not rewritten before the refresh time";
        now += 100ms;
        line.update(4095, 4096);
        // 4095 of 4096 shows as 99%, not rounded up to 100%, and 4095 B over 1.2 s is 3.3 KiB/s.
        EXPECT_EQ(shown, "\rd.txt: 4.0 KiB of 4.0 KiB (99%), 3.3 KiB/s\x1b[K");
        shown.clear();
        now += 200ms;
        line.update(4096, 4096);
        EXPECT_EQ(shown, "\rd.txt: 4.0 KiB of 4.0 KiB (100%), 2.9 KiB/s\x1b[K");
        shown.clear();
        // finish erases a shown line once; the destructor, at the end of the block, writes nothing
        // more.
        line.finish();
        EXPECT_EQ(shown, "\r\x1b[K");
        shown.clear();
    }
    EXPECT_EQ(shown, "") << "erased once";
}

// Each frame erases what is left of the one before to the end of the terminal's line, as wide as
// it is now or was then: a terminal that narrowed keeps no cell of a longer line.
TEST(ProgressLine, ErasesToTheLineEndAsTheTerminalsWidthChanges) {
    ProgressLine::Clock::time_point now{};
    std::size_t columns = 80;
    std::string shown;
    // This writer replaces shown, so each check sees only the latest frame.
    ProgressLine line(
        "d.txt", [&](std::string_view text) { shown = text; }, [&] { return now; }, {},
        [&] { return columns; });
    now += 2s;
    line.update(2048, 4096);
    EXPECT_EQ(shown, "\rd.txt: 2.0 KiB of 4.0 KiB (50%), 1.0 KiB/s\x1b[K");
    // At 30 columns only the name and the percentage fit; at 12 the name goes too.
    columns = 30;
    now += 1s;
    line.update(3072, 4096);
    EXPECT_EQ(shown, "\rd.txt: 75%\x1b[K") << "a shorter line for the 29 columns";
    columns = 12;
    now += 1s;
    line.update(4096, 4096);
    EXPECT_EQ(shown, "\r100%\x1b[K");
    columns = 3;
    now += 1s;
    line.update(4096, 4096);
    EXPECT_EQ(shown, "\r\x1b[K") << "nothing fits: the line is erased";
    shown.clear();
    line.finish();
    EXPECT_EQ(shown, "") << "erased already";
}

// With the default clock the update comes at once, before the line may appear, so neither the
// update nor the destruction writes anything.
TEST(ProgressLine, ANeverShownLineIsNotErased) {
    std::string shown;
    {
        ProgressLine line("d.txt", [&](std::string_view text) { shown += text; });
        line.update(1, 2);
    }
    EXPECT_EQ(shown, "");
}

} // namespace
} // namespace vorel::cli
