#pragma once

#include "conversion/Progress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::cli {

// The progress of one conversion on one terminal line, rewritten in place: the input's name, the
// bytes read (of the total, with a percentage, when the size is known) and the speed. Nothing is
// shown during the first second, so that quick conversions stay silent; finish() erases the line.
// The line always stays narrower than the terminal, whose width it asks for at each refresh: a
// line that reached the last column would wrap, and the next "\r" would start a new row. It
// leaves room too for the "^C" that the terminal echoes after it when Ctrl+C ends the run.
class ProgressLine : public Progress {
public:
    using Clock = std::chrono::steady_clock;
    // Writes text to the terminal as it is; the line supplies the carriage returns.
    using Show = std::function<void(std::string_view)>;
    // The terminal's width in columns; 0 where it is not known.
    using Columns = std::function<std::size_t()>;

    ProgressLine(std::string shownName, Show show,
                 std::function<Clock::time_point()> now = &Clock::now,
                 std::function<bool()> stop = {}, Columns columns = {});
    ~ProgressLine() override;

    void update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) override;
    bool stopRequested() override { return stop_ && stop_(); }
    // Clears the line, so that what follows starts at the beginning of an empty one.
    void finish();

    static constexpr auto kQuietTime = std::chrono::seconds(1);
    static constexpr auto kRefreshTime = std::chrono::milliseconds(200);
    // Assumed where the terminal does not say.
    static constexpr std::size_t kDefaultColumns = 80;
    // What finish() shows: back to the start of the line, and the line erased.
    static constexpr std::string_view kErased = "\r\x1b[K";

private:
    std::size_t columns() const;

    std::string name_;
    Show show_;
    std::function<Clock::time_point()> now_;
    std::function<bool()> stop_;
    Columns columns_;
    Clock::time_point start_;
    Clock::time_point nextShow_;
    std::size_t shownWidth_ = 0;
};

// The text of the line on a terminal `columns` wide, in at most `columns` - 3 of them:
// "board.txt: 1.5 GiB of 2.0 GiB (75%), 812.0 MiB/s". Where that does not fit, the name is cut in
// the middle ("very-lo...ump.txt"), then the speed and the bytes are left out, then the name;
// below 20 columns only the percentage is shown, or nothing.
std::string progressText(std::string_view shownName, std::uint64_t bytesRead,
                         std::optional<std::uint64_t> totalBytes, double seconds,
                         std::size_t columns = ProgressLine::kDefaultColumns);

} // namespace vorel::cli
