#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

namespace vorel::cli {
namespace {

using namespace std::chrono_literals;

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

TEST(ProgressText, KeepsTheEndOfALongName) {
    const std::string name = "/a/long/folder/path/to/the/dumps/of/today/board.txt";
    EXPECT_EQ(progressText(name, 0, std::nullopt, 0), ".../dumps/of/today/board.txt: 0 B");
    // Columns, not bytes: each of these letters is two bytes.
    const std::string wide = "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
                             "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4";
    EXPECT_EQ(progressText(wide, 0, std::nullopt, 0), wide + ": 0 B");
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
        now += 999ms;
        line.update(2048, 4096);
        EXPECT_EQ(shown, "") << "a quick conversion shows nothing";

        now += 1ms;
        line.update(2048, 4096);
        EXPECT_EQ(shown, "\rd.txt: 2.0 KiB of 4.0 KiB (50%), 2.0 KiB/s");
        shown.clear();
        now += 100ms;
        line.update(3072, 4096);
        EXPECT_EQ(shown, "") << "not rewritten before the refresh time";
        now += 100ms;
        line.update(4095, 4096);
        EXPECT_EQ(shown, "\rd.txt: 4.0 KiB of 4.0 KiB (99%), 3.3 KiB/s");
        shown.clear();
        now += 200ms;
        line.update(4096, 4096);
        EXPECT_EQ(shown, "\rd.txt: 4.0 KiB of 4.0 KiB (100%), 2.9 KiB/s");
        shown.clear();
        line.finish();
        EXPECT_EQ(shown, "\r" + std::string(43, ' ') + "\r");
        shown.clear();
    }
    EXPECT_EQ(shown, "") << "erased once";
}

TEST(ProgressLine, CoversALongerLineBefore) {
    ProgressLine::Clock::time_point now{};
    std::string shown;
    ProgressLine line(
        "d.txt", [&](std::string_view text) { shown = text; }, [&] { return now; });
    now += 2s;
    line.update(1000, std::nullopt);
    EXPECT_EQ(shown, "\rd.txt: 1000 B, 500 B/s");
    now += 10s;
    line.update(1000, std::nullopt);
    EXPECT_EQ(shown, "\rd.txt: 1000 B, 83 B/s ");
}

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
