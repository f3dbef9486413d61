// The fast path on arm64 with NEON: the steps of the SSE4.1 decoder (Sse41Decoder.cpp) in NEON's
// words. NEON loads the 48 columns of a data line split three ways (vld3q_u8): the high digits,
// the low digits and the separators each fill a vector of their own, so no shuffle gathers them.
// The classes and the values of the digits are looked up in registers (vqtbl1q_u8) from the tables
// the x86 decoders use (SimdTables.h); where a line ends is guessed as there (LineGuess.h). NEON
// has no byte mask of a compare: the LFs and marks of 32 bytes are summed into one by pairwise
// additions of their bits.

#include "conversion/LineDecoder.h"
#include "conversion/LineGuess.h"
#include "conversion/RunDecoder.h"
#include "conversion/SimdTables.h"

#include <cstdint>

namespace vorel::detail {

#ifdef VOREL_NEON_DECODERS

namespace {

using namespace simd;

// Each byte's bit in a byte mask of 8 bytes.
constexpr Row16 kByteBits = {1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128};
// The 15 separators of a line; the 16th byte of that vector is column 48, no separator.
constexpr Row16 kSeparators = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};

// The constants of the loop, loaded once.
struct NeonConstants {
    NeonConstants()
        : highClasses(loadRow(kHighClasses)), lowClasses(loadRow(kLowClasses)),
          letterAdds(loadRow(kLetterAdds)), separatorHighClasses(loadRow(kSeparatorHighClasses)),
          separatorLowClasses(loadRow(kSeparatorLowClasses)), separators(loadRow(kSeparators)),
          byteBits(loadRow(kByteBits)), nibble(vdupq_n_u8(0x0F)), lf(vdupq_n_u8(kLf)),
          mark(vdupq_n_u8(kEndOfFile)) {}
    uint8x16_t highClasses, lowClasses, letterAdds, separatorHighClasses, separatorLowClasses,
        separators, byteBits, nibble, lf, mark;
};

// The values of 16 digits; `bad` collects those that are no hex digit.
inline uint8x16_t digitValues(uint8x16_t digits, const NeonConstants& k, uint8x16_t& bad) {
    const uint8x16_t high = vshrq_n_u8(digits, 4);
    const uint8x16_t low = vandq_u8(digits, k.nibble);
    const uint8x16_t classes =
        vandq_u8(vqtbl1q_u8(k.highClasses, high), vqtbl1q_u8(k.lowClasses, low));
    bad = vorrq_u8(bad, vceqzq_u8(classes));
    return vaddq_u8(low, vqtbl1q_u8(k.letterAdds, high));
}

// Writes the 16 bytes of the data line at `text`; false when the line is not a common one.
inline bool decodeDataLineNeon(const char* text, unsigned char* out, const NeonConstants& k) {
    const uint8x16x3_t columns = vld3q_u8(reinterpret_cast<const std::uint8_t*>(text));
    const uint8x16_t separators = vandq_u8(columns.val[2], k.separators);
    uint8x16_t bad = vandq_u8(vqtbl1q_u8(k.separatorHighClasses, vshrq_n_u8(separators, 4)),
                              vqtbl1q_u8(k.separatorLowClasses, vandq_u8(separators, k.nibble)));
    const uint8x16_t high = digitValues(columns.val[0], k, bad);
    const uint8x16_t low = digitValues(columns.val[1], k, bad);
    // Each low value with its high one shifted in above it.
    vst1q_u8(out, vsliq_n_u8(low, high, 4));
    return vmaxvq_u8(bad) == 0;
}

// Where the 32 bytes at `from` hold an LF and where the end-of-file mark. Each compare keeps its
// bytes' bits; three pairwise additions sum each 8 bytes' bits into one byte, in order: the LFs'
// four bytes, then the marks'.
inline LineEnds lineEndsNeon(const char* from, const NeonConstants& k) {
    const uint8x16_t first = vld1q_u8(reinterpret_cast<const std::uint8_t*>(from));
    const uint8x16_t second = vld1q_u8(reinterpret_cast<const std::uint8_t*>(from + 16));
    const uint8x16_t lfs = vpaddq_u8(vandq_u8(vceqq_u8(first, k.lf), k.byteBits),
                                     vandq_u8(vceqq_u8(second, k.lf), k.byteBits));
    const uint8x16_t marks = vpaddq_u8(vandq_u8(vceqq_u8(first, k.mark), k.byteBits),
                                       vandq_u8(vceqq_u8(second, k.mark), k.byteBits));
    const uint8x16_t fours = vpaddq_u8(lfs, marks);
    const std::uint64_t masks = vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(fours, fours)), 0);
    return {static_cast<std::uint32_t>(masks), static_cast<std::uint32_t>(masks >> 32)};
}

// The data lines that follow while each is common and ends where the guess says. Apart from the
// loop that takes the other lines, so that nothing here calls a function: the constants stay in
// registers.
__attribute__((noinline)) void decodeGuessedLinesNeon(LineRun& shared,
                                                      const LineGuess& sharedGuess) {
    const NeonConstants k;
    // Locals, which the image's stores cannot alias.
    const LineGuess guess = sharedGuess;
    const std::size_t length = guess.length();
    const std::size_t room = shared.roomForDataLines(length);
    const char* line = shared.line();
    unsigned char* image = shared.image();
    std::size_t count = 0;
    for (; count < room; ++count, line += length, image += kDataLineSize) {
        // An "STE" line is no data line: its S is no hex digit.
        if (!guess.holds(lineEndsNeon(line + kDataLineColumns, k)) ||
            !decodeDataLineNeon(line, image, k))
            break;
    }
    shared.advanceDataLines(count, length);
}

DecodedRun decodeNeon(const char* text, std::size_t size, unsigned char* out, std::size_t room) {
    const NeonConstants k;
    const auto lineEnds = [&k](const char* from) { return lineEndsNeon(from, k); };
    LineRun run(text, size, out, room);
    LineGuess guess;
    for (;;) {
        decodeGuessedLinesNeon(run, guess);
        if (!run.hasRoom())
            break;
        // The line it stopped at: a zero block, a line of another length, or one to leave.
        const char* line = run.line();
        if (startsZeroBlock(line)) {
            const char* lf = findLineEnd(line + 3, run.end(), lineEnds);
            if (!lf)
                break;
            for (std::size_t i = 0; i < kZeroBlockSize; i += 16)
                vst1q_u8(run.image() + i, vdupq_n_u8(0));
            run.advance(lf, kZeroBlockSize);
            continue;
        }
        const LineEnds ends = lineEnds(line + kDataLineColumns);
        if (!decodeDataLineNeon(line, run.image(), k))
            break;
        const char* lf = guess.lineEnd(line, ends, run.end(), lineEnds);
        if (!lf)
            break;
        run.advance(lf, kDataLineSize);
    }
    return run.result();
}

} // namespace

RunDecoder neonDecoder() {
    return decodeNeon;
}

#else

RunDecoder neonDecoder() {
    return nullptr;
}

#endif

} // namespace vorel::detail
