#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

// How both programs show a conversion under way: the bytes read, of the total with a percentage
// when the size is known, and the speed once time has passed: "1.5 GiB of 2.0 GiB (75%),
// 812.0 MiB/s". Sizes in binary units, one decimal from KiB up.
// A size as the figures show it: "812 B", "1.5 GiB".
std::string shownSize(double bytes);

std::string progressFigures(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes,
                            double seconds);

} // namespace vorel
