// The fast path in plain C++: a data line is decoded at its fixed columns with one table lookup a
// pair, eight bytes at a time checked for characters that end or cut it. Its end is first guessed
// to be where the last line's was, as the vector decoders do, and searched for only when the guess
// fails.

#include "conversion/HexDigits.h"
#include "conversion/LineDecoder.h"
#include "conversion/RunDecoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vorel::detail {

namespace {

constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// -1 for the bytes that may not stand between two pairs: hex digits, and the bytes that end or cut
// a line.
constexpr std::array<signed char, 256> makeSeparatorFaults() {
    std::array<signed char, 256> faults{};
    for (std::size_t c = 0; c < faults.size(); ++c)
        if (kDigitValues[c] >= 0)
            faults[c] = -1;
    faults[kLf] = faults[kCr] = faults[kEndOfFile] = -1;
    return faults;
}
constexpr std::array<signed char, 256> kSeparatorFaults = makeSeparatorFaults();

// The value of every two-character pair, or -1, indexed by the pair's two bytes as one 16-bit
// load gives them (so whatever the byte order). 128 KiB, of which a dump touches the few hundred
// entries of hex pairs.
const std::int16_t* pairValues() {
    static const std::unique_ptr<std::int16_t[]> values = [] {
        std::unique_ptr<std::int16_t[]> table(new std::int16_t[256 * 256]);
        for (int high = 0; high < 256; ++high)
            for (int low = 0; low < 256; ++low) {
                const unsigned char pair[2] = {static_cast<unsigned char>(high),
                                               static_cast<unsigned char>(low)};
                std::uint16_t index;
                std::memcpy(&index, pair, 2);
                const int h = kDigitValues[high];
                const int l = kDigitValues[low];
                table[index] = static_cast<std::int16_t>(h < 0 || l < 0 ? -1 : h << 4 | l);
            }
        return table;
    }();
    return values.get();
}

std::uint16_t load16(const char* from) {
    std::uint16_t pair;
    std::memcpy(&pair, from, 2);
    return pair;
}

std::uint64_t load64(const char* from) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    return word;
}

// Whether any byte of `word` is below 0x20, a control character.
bool hasControl(std::uint64_t word) {
    return ((word - kOnes * 0x20) & ~word & kHighs) != 0;
}

// The separators of a line as six words hold them: the words at columns 1, 9, 17, 25, 33 and 40,
// each masked to its separator bytes, and what those bytes are when every separator is a space.
struct SeparatorWords {
    std::uint64_t masks[6];
    std::uint64_t spaces[6];
};
constexpr std::size_t kWordColumns[6] = {0, 8, 16, 24, 32, 39};

SeparatorWords makeSeparatorWords() {
    SeparatorWords words{};
    for (std::size_t w = 0; w < 6; ++w) {
        unsigned char mask[8] = {};
        unsigned char spaces[8] = {};
        for (std::size_t b = 0; b < 8; ++b)
            if ((kWordColumns[w] + b) % 3 == 2) {
                mask[b] = 0xFF;
                spaces[b] = ' ';
            }
        std::memcpy(&words.masks[w], mask, 8);
        std::memcpy(&words.spaces[w], spaces, 8);
    }
    return words;
}

// Whether a separator is a hex digit or ends or cuts the line. Most dumps separate their pairs
// with spaces: six words tell that, and the separators are looked up one by one only when they
// do not.
bool separatorsFail(const char* text, const SeparatorWords& words) {
    std::uint64_t other = 0;
    for (std::size_t w = 0; w < 6; ++w)
        other |= (load64(text + kWordColumns[w]) & words.masks[w]) ^ words.spaces[w];
    if (other == 0)
        return false;
    int bad = 0;
    for (std::size_t i = 2; i < kDataLineColumns; i += 3)
        bad |= kSeparatorFaults[static_cast<unsigned char>(text[i])];
    return bad < 0;
}

// Writes the 16 bytes of the data line at `text`; false when a pair holds something other than
// hex digits or a separator is not one. The pairs' checks are gathered, not branched on: lines
// that fail are rare.
bool decodePairs(const char* text, const std::int16_t* values, const SeparatorWords& separators,
                 unsigned char* out) {
    int bad = 0;
    for (std::size_t i = 0; i < kDataLineSize; ++i) {
        const int value = values[load16(text + 3 * i)];
        bad |= value;
        out[i] = static_cast<unsigned char>(value);
    }
    return bad >= 0 && !separatorsFail(text, separators);
}

// The high bit of each byte of `word` that is zero (exact: no byte after a zero one is marked).
std::uint64_t zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLows = ~kHighs;
    return ~(((word & kLows) + kLows) | word | kLows);
}

// The LF that ends the line whose unexamined rest begins at `from`, or null when an end-of-file
// mark comes first or no LF comes before `end`.
const char* findLineEnd(const char* from, const char* end) {
    for (; end - from >= 8; from += 8) {
        const std::uint64_t word = load64(from);
        const std::uint64_t hits =
            zeroBytes(word ^ (kOnes * kLf)) | zeroBytes(word ^ (kOnes * kEndOfFile));
        if (hits != 0) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The first byte in memory is the lowest in the word.
            const char* hit = from + __builtin_ctzll(hits) / 8;
            return *hit == kLf ? hit : nullptr;
#else
            break;
#endif
        }
    }
    for (; from < end; ++from) {
        if (*from == kLf)
            return from;
        if (*from == kEndOfFile)
            return nullptr;
    }
    return nullptr;
}

// Whether any of the `size` bytes at `from` is a control character. Below eight bytes the word
// read starts before `from`, at most at column 40 of the line: a control character there only
// makes a guess fail.
bool hasControlIn(const char* from, std::size_t size) {
    if (size == 0)
        return false;
    bool found = false;
    for (std::size_t at = 0; at + 8 < size; at += 8)
        found |= hasControl(load64(from + at));
    return found | hasControl(load64(from + size - 8));
}

// The guess of LineGuess.h without vectors: the LF stands where the last line's did and, from
// column 48 on, no control character comes before it but the CR the last line had there. Any other
// control character, an LF or a mark among them, makes the guess fail, and the end is searched for.
class TailGuess {
public:
    const char* lineEnd(const char* line, const char* end) {
        const char* tail = line + kDataLineColumns;
        if (end - tail > static_cast<std::ptrdiff_t>(lf_) && tail[lf_] == kLf &&
            (!cr_ || tail[lf_ - 1] == kCr) && !hasControlIn(tail, plain_))
            return tail + lf_;
        const char* lf = findLineEnd(tail, end);
        if (lf) {
            lf_ = static_cast<std::size_t>(lf - tail);
            cr_ = lf_ > 0 && lf[-1] == kCr;
            plain_ = cr_ ? lf_ - 1 : lf_;
        }
        return lf;
    }

private:
    std::size_t lf_ = 0; // from column 48
    bool cr_ = false;
    std::size_t plain_ = 0; // the bytes before the CR or LF
};

} // namespace

DecodedRun decodePortable(const char* text, std::size_t size, unsigned char* out,
                          std::size_t room) {
    const std::int16_t* const values = pairValues();
    static const SeparatorWords separators = makeSeparatorWords();
    const char* const end = text + size;
    const char* line = text;
    unsigned char* image = out;
    std::size_t lines = 0;
    TailGuess guess;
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
            if (!decodePairs(line, values, separators, image))
                break;
            lf = guess.lineEnd(line, end);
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
