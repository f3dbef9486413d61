#include "cli/ProgressLine.h"

#include <cstdio>

namespace vorel::cli {

namespace {

constexpr std::size_t kLongestName = 28;

std::string size(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0)
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    else
        std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    return text;
}

// Columns on the terminal: a byte that continues a UTF-8 sequence takes none.
std::size_t width(std::string_view text) {
    std::size_t columns = 0;
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return columns;
}

std::string shortened(std::string_view name) {
    if (width(name) <= kLongestName)
        return std::string(name);
    std::size_t keep = name.size();
    std::size_t columns = 0;
    while (keep > 0 && columns < kLongestName - 3) {
        --keep;
        columns += (static_cast<unsigned char>(name[keep]) & 0xc0) != 0x80;
    }
    return "..." + std::string(name.substr(keep));
}

} // namespace

std::string progressText(std::string_view shownName, std::uint64_t bytesRead,
                         std::optional<std::uint64_t> totalBytes, double seconds) {
    std::string text = shortened(shownName) + ": " + size(static_cast<double>(bytesRead));
    if (totalBytes) {
        text += " of " + size(static_cast<double>(*totalBytes));
        if (*totalBytes > 0) {
            // A file that grew while it was read would pass 100%; the run reports that change.
            const std::uint64_t percent =
                bytesRead >= *totalBytes ? 100 : bytesRead * 100.0 / *totalBytes;
            text += " (" + std::to_string(percent) + "%)";
        }
    }
    if (seconds > 0)
        text += ", " + size(bytesRead / seconds) + "/s";
    return text;
}

ProgressLine::ProgressLine(std::string shownName, Show show, std::function<Clock::time_point()> now,
                           std::function<bool()> stop)
    : name_(std::move(shownName)), show_(std::move(show)), now_(std::move(now)),
      stop_(std::move(stop)), start_(now_()), nextShow_(start_ + kQuietTime) {}

ProgressLine::~ProgressLine() {
    finish();
}

void ProgressLine::update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) {
    const Clock::time_point now = now_();
    if (now < nextShow_)
        return;
    nextShow_ = now + kRefreshTime;
    const std::string text = progressText(name_, bytesRead, totalBytes,
                                          std::chrono::duration<double>(now - start_).count());
    const std::size_t columns = width(text);
    // Spaces cover what is left of a longer line before.
    const std::size_t cover = shownWidth_ > columns ? shownWidth_ - columns : 0;
    show_("\r" + text + std::string(cover, ' '));
    shownWidth_ = columns;
}

void ProgressLine::finish() {
    if (shownWidth_ == 0)
        return;
    const std::size_t columns = shownWidth_;
    shownWidth_ = 0;
    show_("\r" + std::string(columns, ' ') + "\r");
}

} // namespace vorel::cli
