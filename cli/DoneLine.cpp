/*
 * Builds the line that -v prints for each finished INPUT. doneLine joins the name, the line and
 * byte counts, and the elapsed time; grouped puts commas in numbers, counted adds the plural, and
 * duration picks the unit.
 */
#include "cli/DoneLine.h"

#include <cstdio>

namespace vorel::cli {

namespace {

// Below one second the time shows in milliseconds with one decimal (0.0012 s gives "1.2 ms");
// otherwise it shows in seconds with two.
std::string duration(double seconds) {
    char text[32];
    if (seconds < 1)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// "1 line", "2 lines".
std::string counted(std::uint64_t number, const char* what) {
    return grouped(number) + " " + what + (number == 1 ? "" : "s");
}

} // namespace

std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Commas go in from the right, three digits apart. For 1234567 one goes in at 4, then one at
    // 1, giving "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string doneLine(std::string_view shownName, Direction direction, const DumpCounts& counts,
                     double seconds) {
    const std::string lines = counted(counts.lines(), "line") + " (" + grouped(counts.dataLines) +
                              " data, " + grouped(counts.zeroBlockLines) + " STE";
    const std::string bytes = counted(counts.imageBytes, "byte");
    std::string line(shownName);
    // `lines` leaves its parenthesis open: a dump closes it after the STE count, and an image
    // closes it after the blank count.
    if (direction == Direction::ToDump)
        line += ": " + bytes + ", " + lines + ")";
    else
        line += ": " + lines + ", " + grouped(counts.blankLines) + " blank), " + bytes;
    return line + ", " + duration(seconds) + "\n";
}

} // namespace vorel::cli
