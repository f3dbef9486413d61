// The fast path in plain C++: a data line is decoded at its fixed columns in one go, and the
// line's end is searched eight bytes at a time.

#include "conversion/BlockDecoder.h"
#include "conversion/HexDigits.h"
#include "conversion/LineDecoder.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vorel::detail {

namespace {

constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;
constexpr char kEndOfFile = 0x1A;

// -1 for the bytes that end or cut a line where a separator stands.
constexpr std::array<signed char, 256> makeBreaks() {
    std::array<signed char, 256> breaks{};
    breaks[kLf] = breaks[kCr] = breaks[kEndOfFile] = -1;
    return breaks;
}
constexpr std::array<signed char, 256> kBreaks = makeBreaks();

int digit(char c) {
    return kDigitValues[static_cast<unsigned char>(c)];
}

// Writes the 16 bytes of the data line at `text`; false when a pair holds something other than hex
// digits or a separator ends or cuts the line. The checks are gathered, not branched on: lines
// that fail are rare.
bool decodePairs(const char* text, unsigned char* out) {
    int bad = 0;
    for (std::size_t i = 0; i < kDataLineSize; ++i) {
        const int high = digit(text[3 * i]);
        const int low = digit(text[3 * i + 1]);
        bad |= high | low;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    for (std::size_t i = 2; i < kDataLineColumns; i += 3)
        bad |= kBreaks[static_cast<unsigned char>(text[i])];
    return bad >= 0;
}

// Whether any byte of `word` equals `byte` (the classic test for a zero byte, on word ^ byte).
bool hasByte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// The LF that ends the line whose unexamined rest begins at `from`, or null when an end-of-file
// mark comes first or no LF comes before `end`.
const char* findLineEnd(const char* from, const char* end) {
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        if (hasByte(word, kLf) || hasByte(word, kEndOfFile))
            break;
        from += 8;
    }
    for (; from < end; ++from) {
        if (*from == kLf)
            return from;
        if (*from == kEndOfFile)
            return nullptr;
    }
    return nullptr;
}

} // namespace

DecodedRun decodePortable(const char* text, std::size_t size, unsigned char* out,
                          std::size_t room) {
    const char* const end = text + size;
    const char* line = text;
    unsigned char* image = out;
    std::size_t lines = 0;
    while (end - line >= static_cast<std::ptrdiff_t>(kDataLineColumns) &&
           room - static_cast<std::size_t>(image - out) >= kMaxLineImage) {
        const char* lf;
        if (line[0] == 'S' && line[1] == 'T' && line[2] == 'E') {
            lf = findLineEnd(line + 3, end);
            if (!lf)
                break;
            std::memset(image, 0, kZeroBlockSize);
            image += kZeroBlockSize;
        } else {
            if (!decodePairs(line, image))
                break;
            lf = findLineEnd(line + kDataLineColumns, end);
            if (!lf)
                break;
            image += kDataLineSize;
        }
        line = lf + 1;
        ++lines;
    }
    return {static_cast<std::size_t>(line - text), lines, static_cast<std::size_t>(image - out)};
}

} // namespace vorel::detail
