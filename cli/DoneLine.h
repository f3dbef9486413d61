#pragma once

#include "conversion/DumpCounts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::cli {

// What vorel-convert does with each INPUT.
enum class Direction {
    ToImage, // a dump converted into its image
    ToDump,  // an image written as a dump (-d)
    Test,    // a dump decoded, nothing written (-t)
};

// The line -v shows for an INPUT done, with its name as messages show it:
//   board.txt: 4,108 lines (4,096 data, 12 STE, 0 blank), 68,608 bytes, 1.2 ms
// and for a dump written, what it read first:
//   fw.bin: 68,608 bytes, 4,108 lines (4,096 data, 12 STE), 1.2 ms
std::string doneLine(std::string_view shownName, Direction direction, const DumpCounts& counts,
                     double seconds);

// 68608 as "68,608".
std::string grouped(std::uint64_t number);

} // namespace vorel::cli
