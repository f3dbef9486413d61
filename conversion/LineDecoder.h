#pragma once

#include "conversion/LineReader.h"

#include <cstddef>

namespace vorel {

// The two kinds of line of a dump text, and the bytes each yields. Columns count bytes from 1.
//
//  - A zero-block line begins with exactly "STE" (capitals). It yields 256 bytes 0x00; nothing
//    after its third character is examined.
//  - Every other line is a data line. It yields 16 bytes, one for each hex pair: pair i stands in
//    columns 3i-2 and 3i-1 (1-2, 4-5, ..., 46-47). The separators in columns 3, 6, ..., 45 may be
//    any character, and nothing after column 47 is examined.
//  - Hex digits are 0-9, A-F and a-f. Any other character in a pair column stops the conversion,
//    as does a data line shorter than 47 characters, unless it is blank (empty, or only spaces
//    and tabs): a blank line yields no bytes.

inline constexpr std::size_t kZeroBlockSize = 256;
inline constexpr std::size_t kDataLineSize = 16;
// Room a decoded line may need in the output.
inline constexpr std::size_t kMaxLineImage = kZeroBlockSize;

// The value 0-255 of the pair in pair[0] and pair[1], or -1 when either is not a hex digit.
int hxdtoint(const char* pair);

struct LineImage {
    enum class Status { Ok, NotHexDigit, TooShort };
    Status status;
    std::size_t size;   // bytes written to the output, with Ok
    std::size_t column; // the offending character's column, with NotHexDigit
};

// Writes the line's bytes to `out`, which has room for kMaxLineImage bytes.
LineImage decodeLine(const DumpLine& line, unsigned char* out);

} // namespace vorel
