#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::fuzz {

// The dump format once more, written for obviousness rather than speed: the file's bytes made
// into characters, a character-at-a-time state machine for the framing and a plain loop over the
// whole line for the decoding. The fast reader and decoder are checked against it, so it shares no
// code with them.

// A character of the text: a byte, or a UTF-16 code unit; kIncomplete for a lone last byte of a
// UTF-16 text.
using Character = char32_t;
using Line = std::u32string;
inline constexpr Character kIncomplete = 0xFFFFFFFF;

// The lines of `text` (the file's bytes), whole, without their line ends.
std::vector<Line> referenceLines(std::string_view text);

struct ReferenceImage {
    enum class Error { None, NotHexDigit, SeparatorExpected, TooShort };
    std::string image; // all of it with Error::None; the bytes before the bad line otherwise
    Error error = Error::None;
    std::uint64_t line = 0; // the bad line, from 1
    std::size_t column = 0; // its bad character, from 1, with NotHexDigit and SeparatorExpected

    // "Line N: too short for 16 hex pairs", "Line N, column C: not a hexadecimal digit" or
    // "Line N, column C: separator expected"; empty without an error.
    std::string message() const;
};

ReferenceImage referenceConvert(std::string_view text);

} // namespace vorel::fuzz
