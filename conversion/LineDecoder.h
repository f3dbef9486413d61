#pragma once

#include "conversion/LineReader.h"

#include <cstddef>

namespace vorel {

// The two kinds of line of a dump text, and the bytes each yields. Columns count characters from 1
// (see LineReader.h for the lines, TextInput.h for the characters).
//
//  - A zero-block line begins with exactly "STE" (capitals). It yields 256 bytes 0x00; nothing
//    after its third character is examined.
//  - A blank line (empty, or only spaces and tabs, of any length) yields nothing.
//  - Every other line is a data line. It yields 16 bytes, one for each hex pair: pair i stands in
//    columns 3i-2 and 3i-1 (1-2, 4-5, ..., 46-47), with a separator between two pairs in columns
//    3, 6, ..., 45. Nothing after column 47 is examined.
//  - Hex digits are 0-9, A-F and a-f. A data line shorter than 47 characters stops the conversion
//    ("too short"). Otherwise columns 1 to 47 are checked from left to right, and the first that is
//    wrong stops it: a pair character that is no hex digit, or a separator that is one (a
//    separator may be any other character).

inline constexpr std::size_t kZeroBlockSize = 256;
inline constexpr std::size_t kDataLineSize = 16;
// Room a decoded line may need in the output.
inline constexpr std::size_t kMaxLineImage = kZeroBlockSize;

// The value 0-255 of the pair in pair[0] and pair[1], or -1 when either is not a hex digit.
int hxdtoint(const char* pair);

struct LineImage {
    enum class Status { Ok, NotHexDigit, SeparatorExpected, TooShort };
    Status status;
    std::size_t size;   // bytes written to the output, with Ok
    std::size_t column; // the offending character's column, with NotHexDigit and SeparatorExpected
};

// Writes the line's bytes to `out`, which has room for kMaxLineImage bytes.
LineImage decodeLine(const DumpLine& line, unsigned char* out);

} // namespace vorel
