#include "cli/ProgressLine.h"

#include "cli/DisplayColumns.h"
#include "platform/Console.h"
#include "platform/ProgressFigures.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vorel::cli {

namespace {

// The widest a size can be ("16384.0 PiB", 2^64 bytes), so that the room left for the name does
// not change from one refresh to the next.
constexpr std::size_t kWidestSize = 11;
// A name cut shorter than this says too little; the numbers go first.
constexpr std::size_t kShortestName = 8;
// The columns of what the terminal echoes for Ctrl+C: "^C".
constexpr std::size_t kEchoRoom = 2;
// Below this many columns the line shows the percentage alone.
constexpr std::size_t kNarrowTerminal = 20;

// What the line can say after the name, from the most to the least, each with the most columns
// it can take.
struct Form {
    std::string text;
    std::size_t widest;
};

std::vector<Form> forms(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes,
                        double seconds, std::string& percentage) {
    const std::string read = shownSize(static_cast<double>(bytesRead));
    std::string speed;
    if (seconds > 0)
        speed = ", " + shownSize(bytesRead / seconds) + "/s";
    const std::size_t speedWidest = seconds > 0 ? 2 + kWidestSize + 2 : 0;
    if (!totalBytes)
        return {{read + speed, kWidestSize + speedWidest}, {read, kWidestSize}};
    std::string ofTotal = read + " of " + shownSize(static_cast<double>(*totalBytes));
    if (*totalBytes > 0) {
        // A file that grew while it was read would pass 100%; the run reports that change.
        const std::uint64_t percent =
            bytesRead >= *totalBytes ? 100 : bytesRead * 100.0 / *totalBytes;
        percentage = std::to_string(percent) + "%";
        ofTotal += " (" + percentage + ")";
    }
    const std::size_t ofTotalWidest = 2 * kWidestSize + 4 + 7; // " of ", " (100%)"
    std::vector<Form> result = {{ofTotal + speed, ofTotalWidest + speedWidest},
                                {ofTotal, ofTotalWidest}};
    if (!percentage.empty())
        result.push_back({percentage, 4});
    return result;
}

} // namespace

std::string progressText(std::string_view shownName, std::uint64_t bytesRead,
                         std::optional<std::uint64_t> totalBytes, double seconds,
                         std::size_t columns) {
    if (columns == 0)
        columns = ProgressLine::kDefaultColumns;
    // The last column stays free: a terminal wraps, or holds the cursor there, once it is written.
    // So do the two before it, for the "^C" that the terminal echoes after the line when Ctrl+C
    // ends the run: written into the last column, the echo wrapped the line before its erase.
    const std::size_t room = columns > kEchoRoom + 1 ? columns - 1 - kEchoRoom : 0;
    std::string percentage;
    const std::vector<Form> all = forms(bytesRead, totalBytes, seconds, percentage);
    if (columns < kNarrowTerminal)
        return displayColumns(percentage) <= room ? percentage : std::string();
    const std::size_t nameColumns = displayColumns(shownName);
    for (const Form& form : all) {
        if (room < form.widest + 2)
            continue;
        const std::size_t nameRoom = room - form.widest - 2;
        if (nameRoom < std::min(nameColumns, kShortestName))
            continue;
        std::string text = cutInTheMiddle(shownName, nameRoom) + ": " + form.text;
        if (displayColumns(text) <= room)
            return text;
    }
    for (const Form& form : all)
        if (displayColumns(form.text) <= room)
            return form.text;
    return {};
}

ProgressLine::ProgressLine(std::string shownName, Show show, std::function<Clock::time_point()> now,
                           std::function<bool()> stop, Columns columns)
    : name_(std::move(shownName)), show_(std::move(show)), now_(std::move(now)),
      stop_(std::move(stop)), columns_(std::move(columns)), start_(now_()),
      nextShow_(start_ + kQuietTime) {}

ProgressLine::~ProgressLine() {
    finish();
}

std::size_t ProgressLine::columns() const {
    const std::size_t columns = columns_ ? columns_() : 0;
    return columns > 0 ? columns : kDefaultColumns;
}

void ProgressLine::update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) {
    const Clock::time_point now = now_();
    if (now < nextShow_)
        return;
    nextShow_ = now + kRefreshTime;
    const std::size_t terminal = columns();
    const std::string text =
        progressText(name_, bytesRead, totalBytes,
                     std::chrono::duration<double>(now - start_).count(), terminal);
    const std::size_t drawn = displayColumns(text);
    if (drawn == 0 && shownWidth_ == 0)
        return;
    // The rest of a longer line before is erased, wherever the terminal, which may have narrowed
    // since, still holds it.
    show_("\r" + text + kEraseToLineEnd);
    shownWidth_ = drawn;
}

void ProgressLine::finish() {
    if (shownWidth_ == 0)
        return;
    shownWidth_ = 0;
    show_(kErased);
}

} // namespace vorel::cli
