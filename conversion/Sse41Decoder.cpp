// The fast path on x86-64 with SSE4.1. A data line is checked and decoded at its fixed columns
// with a handful of vector operations: the 32 pair characters are first gathered, so that they are
// validated and converted once. Its end is not searched for: the next line is taken to be as long
// as the last one, which one look at the 32 bytes after column 47 confirms (LineGuess.h). With
// that guess the start of the next line does not wait for the loads and compares of this one, and
// the processor works on several lines at once.

#include "conversion/LineDecoder.h"
#include "conversion/LineGuess.h"
#include "conversion/RunDecoder.h"
#include "conversion/SimdTables.h"

#include <cstdint>

namespace vorel::detail {

#ifdef VOREL_X86_DECODERS

namespace {

using namespace simd;

// SSE4.1: the 48 columns in three vectors, pairs 0-7 from the first two, 8-15 from the last two.

constexpr Row16 kPairs0From0 = makePairGather(0, 0, 0);
constexpr Row16 kPairs0From16 = makePairGather(0, 16, 0);
constexpr Row16 kPairs8From16 = makePairGather(1, 16, 0);
constexpr Row16 kPairs8From32 = makePairGather(1, 32, 0);
constexpr Row16 kSeparatorsFrom0 = makeSeparatorGather(0, 0);
constexpr Row16 kSeparatorsFrom16 = makeSeparatorGather(16, 0);
constexpr Row16 kSeparatorsFrom32 = makeSeparatorGather(32, 0);

// The constants of the loop, loaded once.
struct Sse41Constants {
    VOREL_SSE41 Sse41Constants()
        : nibble(_mm_set1_epi8(0x0F)), highClasses(load16(kHighClasses.data())),
          lowClasses(load16(kLowClasses.data())), letterAdds(load16(kLetterAdds.data())),
          separatorHighClasses(load16(kSeparatorHighClasses.data())),
          separatorLowClasses(load16(kSeparatorLowClasses.data())),
          weights(_mm_set1_epi16(kDigitWeights)), pairs0From0(load16(kPairs0From0.data())),
          pairs0From16(load16(kPairs0From16.data())), pairs8From16(load16(kPairs8From16.data())),
          pairs8From32(load16(kPairs8From32.data())),
          separatorsFrom0(load16(kSeparatorsFrom0.data())),
          separatorsFrom16(load16(kSeparatorsFrom16.data())),
          separatorsFrom32(load16(kSeparatorsFrom32.data())), lf(_mm_set1_epi8(kLf)),
          mark(_mm_set1_epi8(kEndOfFile)) {}
    __m128i nibble, highClasses, lowClasses, letterAdds, separatorHighClasses, separatorLowClasses,
        weights, pairs0From0, pairs0From16, pairs8From16, pairs8From32, separatorsFrom0,
        separatorsFrom16, separatorsFrom32, lf, mark;
};

// The values of 16 pair characters; `bad` collects those that are no hex digit.
VOREL_SSE41 __m128i digitValues(__m128i pairs, const Sse41Constants& k, __m128i& bad) {
    const __m128i low = _mm_and_si128(pairs, k.nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(pairs, 4), k.nibble);
    const __m128i classes =
        _mm_and_si128(_mm_shuffle_epi8(k.highClasses, high), _mm_shuffle_epi8(k.lowClasses, low));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(classes, _mm_setzero_si128()));
    return _mm_add_epi8(low, _mm_shuffle_epi8(k.letterAdds, high));
}

// Non-zero bytes where a separator is a hex digit or ends or cuts the line.
VOREL_SSE41 __m128i badSeparators(__m128i columns0, __m128i columns16, __m128i columns32,
                                  const Sse41Constants& k) {
    const __m128i separators =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(columns0, k.separatorsFrom0),
                                  _mm_shuffle_epi8(columns16, k.separatorsFrom16)),
                     _mm_shuffle_epi8(columns32, k.separatorsFrom32));
    const __m128i low = _mm_and_si128(separators, k.nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(separators, 4), k.nibble);
    return _mm_and_si128(_mm_shuffle_epi8(k.separatorHighClasses, high),
                         _mm_shuffle_epi8(k.separatorLowClasses, low));
}

// Writes the 16 bytes of the data line at `text`; false when the line is not a common one.
VOREL_SSE41 bool decodeDataLineSse41(const char* text, unsigned char* out,
                                     const Sse41Constants& k) {
    const __m128i columns0 = load16(text);
    const __m128i columns16 = load16(text + 16);
    const __m128i columns32 = load16(text + 32);
    __m128i bad = badSeparators(columns0, columns16, columns32, k);
    const __m128i pairs0 = _mm_or_si128(_mm_shuffle_epi8(columns0, k.pairs0From0),
                                        _mm_shuffle_epi8(columns16, k.pairs0From16));
    const __m128i pairs8 = _mm_or_si128(_mm_shuffle_epi8(columns16, k.pairs8From16),
                                        _mm_shuffle_epi8(columns32, k.pairs8From32));
    const __m128i bytes =
        _mm_packus_epi16(_mm_maddubs_epi16(digitValues(pairs0, k, bad), k.weights),
                         _mm_maddubs_epi16(digitValues(pairs8, k, bad), k.weights));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return _mm_testz_si128(bad, bad);
}

// Where the 32 bytes at `from` hold an LF and where the end-of-file mark.
VOREL_SSE41 LineEnds lineEndsSse41(const char* from, __m128i lf, __m128i mark) {
    const __m128i first = load16(from);
    const __m128i second = load16(from + 16);
    auto mask = [first, second](__m128i byte) VOREL_SSE41 {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, byte))) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, byte))) << 16;
    };
    return {mask(lf), mask(mark)};
}

// The data lines that follow while each is common and ends where the guess says. Apart from the
// loop that takes the other lines, so that nothing here calls a function: the constants stay in
// registers.
VOREL_SSE41 __attribute__((noinline)) void decodeGuessedLinesSse41(LineRun& shared,
                                                                   const LineGuess& sharedGuess) {
    const Sse41Constants k;
    // Locals, which the image's stores cannot alias.
    const LineGuess guess = sharedGuess;
    const std::size_t length = guess.length();
    const std::size_t room = shared.roomForDataLines(length);
    const char* line = shared.line();
    unsigned char* image = shared.image();
    std::size_t count = 0;
    for (; count < room; ++count, line += length, image += kDataLineSize) {
        // An "STE" line is no data line: its S is no hex digit.
        if (!guess.holds(lineEndsSse41(line + kDataLineColumns, k.lf, k.mark)) ||
            !decodeDataLineSse41(line, image, k))
            break;
    }
    shared.advanceDataLines(count, length);
}

VOREL_SSE41 DecodedRun decodeSse41(const char* text, std::size_t size, unsigned char* out,
                                   std::size_t room) {
    const Sse41Constants k;
    const auto lineEnds = [&k](const char* from)
                              VOREL_SSE41 { return lineEndsSse41(from, k.lf, k.mark); };
    LineRun run(text, size, out, room);
    LineGuess guess;
    for (;;) {
        decodeGuessedLinesSse41(run, guess);
        if (!run.hasRoom())
            break;
        // The line it stopped at: a zero block, a line of another length, or one to leave.
        const char* line = run.line();
        if (startsZeroBlock(line)) {
            const char* lf = findLineEnd(line + 3, run.end(), lineEnds);
            if (!lf)
                break;
            for (std::size_t i = 0; i < kZeroBlockSize; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(run.image() + i), _mm_setzero_si128());
            run.advance(lf, kZeroBlockSize);
            continue;
        }
        const LineEnds ends = lineEnds(line + kDataLineColumns);
        if (!decodeDataLineSse41(line, run.image(), k))
            break;
        const char* lf = guess.lineEnd(line, ends, run.end(), lineEnds);
        if (!lf)
            break;
        run.advance(lf, kDataLineSize);
    }
    return run.result();
}

} // namespace

RunDecoder sse41Decoder() {
    return simd::hasSse41() ? decodeSse41 : nullptr;
}

#else

RunDecoder sse41Decoder() {
    return nullptr;
}

#endif

} // namespace vorel::detail
