/*
 * Formats byte counts in binary units and builds a progress line from the bytes read, an optional
 * total and the elapsed seconds, with shownSize formatting each figure that progressFigures joins.
 */
#include "platform/ProgressFigures.h"

#include <cstdio>
#include <iterator>

namespace vorel {

std::string shownSize(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t unit = 0;
    // Divides until below 1024 or at PiB, so 1536 bytes becomes 1.5 with unit KiB.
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

std::string progressFigures(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes,
                            double seconds) {
    std::string text = shownSize(static_cast<double>(bytesRead));
    if (totalBytes) {
        text += " of " + shownSize(static_cast<double>(*totalBytes));
        // A zero total shows no percentage, so it never divides by zero.
        if (*totalBytes > 0) {
            // A file that grew while it was read would pass 100%; the run reports that change.
            const std::uint64_t percent =
                bytesRead >= *totalBytes ? 100 : bytesRead * 100.0 / *totalBytes;
            text += " (" + std::to_string(percent) + "%)";
        }
    }
    // No speed until time has passed, which also avoids dividing by zero.
    if (seconds > 0)
        text += ", " + shownSize(bytesRead / seconds) + "/s";
    return text;
}

} // namespace vorel
