#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::fuzz {

// The dump format once more, written for obviousness rather than speed: a byte-at-a-time state
// machine for the framing and a plain loop over the whole line for the decoding. The fast reader
// and decoder are checked against it, so it shares no code with them.

// The lines of `text`, whole, without their line ends.
std::vector<std::string> referenceLines(std::string_view text);

struct ReferenceImage {
    enum class Error { None, NotHexDigit, TooShort };
    std::string image; // all of it with Error::None; the bytes before the bad line otherwise
    Error error = Error::None;
    std::uint64_t line = 0; // the bad line, from 1
    std::size_t column = 0; // its bad character, from 1, with NotHexDigit

    // "Line N: too short for 16 hex pairs" or "Line N, column C: not a hexadecimal digit"; empty
    // without an error.
    std::string message() const;
};

ReferenceImage referenceConvert(std::string_view text);

} // namespace vorel::fuzz
