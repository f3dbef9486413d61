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
class ProgressLine : public Progress {
public:
    using Clock = std::chrono::steady_clock;
    // Writes text to the terminal as it is; the line supplies the carriage returns.
    using Show = std::function<void(std::string_view)>;

    ProgressLine(std::string shownName, Show show,
                 std::function<Clock::time_point()> now = &Clock::now,
                 std::function<bool()> stop = {});
    ~ProgressLine() override;

    void update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) override;
    bool stopRequested() override { return stop_ && stop_(); }
    // Clears the line, so that what follows starts at the beginning of an empty one.
    void finish();

    static constexpr auto kQuietTime = std::chrono::seconds(1);
    static constexpr auto kRefreshTime = std::chrono::milliseconds(200);

private:
    std::string name_;
    Show show_;
    std::function<Clock::time_point()> now_;
    std::function<bool()> stop_;
    Clock::time_point start_;
    Clock::time_point nextShow_;
    std::size_t shownWidth_ = 0;
};

// The text of the line: "board.txt: 1.5 GiB of 2.0 GiB (75%), 812 MiB/s"; a name longer than a
// third of a terminal line keeps its end, after "...".
std::string progressText(std::string_view shownName, std::uint64_t bytesRead,
                         std::optional<std::uint64_t> totalBytes, double seconds);

} // namespace vorel::cli
