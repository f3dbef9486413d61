// The fast path on x86-64. A data line is checked and decoded at its fixed columns with a handful
// of vector operations: the 32 pair characters are first gathered into one vector, so that they
// are validated and converted once. Its end is not searched for: the next line is taken to be as
// long as the last one, which one compare of the 32 bytes after column 47 confirms. With that
// guess the start of the next line does not wait for the loads and compares of this one, and the
// processor works on several lines at once. The decoders are compiled for SSE4.1 and for AVX2
// whatever the build's target, through function attributes, and chosen at run time: the program
// still runs on any x86-64.

#include "conversion/BlockDecoder.h"
#include "conversion/LineDecoder.h"
#include "conversion/LineGuess.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOREL_X86_DECODERS 1
#include <immintrin.h>
#endif

#include <array>
#include <cstdint>

namespace vorel::detail {

#ifdef VOREL_X86_DECODERS

namespace {

#define VOREL_SSE41 __attribute__((target("sse4.1")))
#define VOREL_AVX2 __attribute__((target("avx2")))

constexpr char kLf = 0x0A;
constexpr char kEndOfFile = 0x1A;

using Row16 = std::array<signed char, 16>;
using Row32 = std::array<signed char, 32>;

// A byte is a hex digit when the classes its high and its low nibble look up share a bit:
// bit 0 for a digit 0-9 (high nibble 3, low 0-9), bit 1 for a letter A-F or a-f (high 4 or 6, low
// 1-6).
constexpr Row16 kHighClasses = {0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Row16 kLowClasses = {1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0};
// What a hex digit adds to its low nibble: 9 for a letter ('A' is 0x41, 1 + 9 = 10).
constexpr Row16 kLetterAdds = {0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The bytes that end or cut a line (LF, CR, the end-of-file mark) are those that, with bit 4
// cleared, equal what their low nibble looks up here. 0x1D is one too, which only sends its line
// to the simple path. Bytes from 0x80 look up 0, which they never equal.
constexpr Row16 kBreaks = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0x0A, -1, -1, 0x0D, -1, -1};
constexpr char kBreakFold = ~0x10;

// Weights that make one 16-bit sum of each pair of digits: 16 * high + low.
constexpr short kDigitWeights = 0x0110;

// A shuffle that gathers the characters of pairs 8 * half + (0..7) side by side, high digit
// first, from the 16 columns starting at `from`; -1 takes a zero. Columns below `skipBelow` are
// left to another shuffle.
constexpr Row16 makePairGather(std::size_t half, std::size_t from, std::size_t skipBelow) {
    Row16 gather{};
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t column = 3 * (8 * half + k / 2) + k % 2;
        const bool here = column >= from && column < from + 16 && column >= skipBelow;
        gather[k] = here ? static_cast<signed char>(column - from) : -1;
    }
    return gather;
}
constexpr Row32 join(const Row16& low, const Row16& high) {
    Row32 joined{};
    for (std::size_t k = 0; k < 16; ++k) {
        joined[k] = low[k];
        joined[k + 16] = high[k];
    }
    return joined;
}

bool startsZeroBlock(const char* line) {
    return line[0] == 'S' && line[1] == 'T' && line[2] == 'E';
}

// SSE4.1: the 48 columns in three vectors, pairs 0-7 from the first two, 8-15 from the last two.

constexpr Row16 kPairs0From0 = makePairGather(0, 0, 0);
constexpr Row16 kPairs0From16 = makePairGather(0, 16, 0);
constexpr Row16 kPairs8From16 = makePairGather(1, 16, 0);
constexpr Row16 kPairs8From32 = makePairGather(1, 32, 0);

VOREL_SSE41 __m128i load16(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// The values of 16 pair characters; `bad` collects those that are no hex digit.
VOREL_SSE41 __m128i digitValues(__m128i pairs, __m128i& bad) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(pairs, nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(pairs, 4), nibble);
    const __m128i classes = _mm_and_si128(_mm_shuffle_epi8(load16(kHighClasses.data()), high),
                                          _mm_shuffle_epi8(load16(kLowClasses.data()), low));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(classes, _mm_setzero_si128()));
    return _mm_add_epi8(low, _mm_shuffle_epi8(load16(kLetterAdds.data()), high));
}

VOREL_SSE41 __m128i breaks(__m128i text) {
    const __m128i folded = _mm_and_si128(text, _mm_set1_epi8(kBreakFold));
    return _mm_cmpeq_epi8(_mm_shuffle_epi8(load16(kBreaks.data()), folded), folded);
}

// Writes the 16 bytes of the data line at `text`; false when the line is not a common one.
VOREL_SSE41 bool decodeDataLineSse41(const char* text, unsigned char* out) {
    const __m128i columns0 = load16(text);
    const __m128i columns16 = load16(text + 16);
    const __m128i columns32 = load16(text + 32);
    __m128i bad =
        _mm_or_si128(_mm_or_si128(breaks(columns0), breaks(columns16)), breaks(columns32));
    const __m128i pairs0 = _mm_or_si128(_mm_shuffle_epi8(columns0, load16(kPairs0From0.data())),
                                        _mm_shuffle_epi8(columns16, load16(kPairs0From16.data())));
    const __m128i pairs8 = _mm_or_si128(_mm_shuffle_epi8(columns16, load16(kPairs8From16.data())),
                                        _mm_shuffle_epi8(columns32, load16(kPairs8From32.data())));
    const __m128i weights = _mm_set1_epi16(kDigitWeights);
    const __m128i bytes = _mm_packus_epi16(_mm_maddubs_epi16(digitValues(pairs0, bad), weights),
                                           _mm_maddubs_epi16(digitValues(pairs8, bad), weights));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return _mm_testz_si128(bad, bad);
}

// Where the 32 bytes at `from` hold an LF and where the end-of-file mark.
VOREL_SSE41 LineEnds lineEndsSse41(const char* from) {
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i mark = _mm_set1_epi8(kEndOfFile);
    const __m128i first = load16(from);
    const __m128i second = load16(from + 16);
    auto mask = [](__m128i low, __m128i high, __m128i byte) VOREL_SSE41 {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, byte))) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, byte))) << 16;
    };
    return {mask(first, second, lf), mask(first, second, mark)};
}

VOREL_SSE41 DecodedRun decodeSse41(const char* text, std::size_t size, unsigned char* out,
                                   std::size_t room) {
    BlockRun run(text, size, out, room);
    LineGuess guess;
    while (run.hasRoom()) {
        const char* line = run.line();
        if (startsZeroBlock(line)) {
            const char* lf = findLineEnd(line + 3, run.end(), lineEndsSse41);
            if (!lf)
                break;
            for (std::size_t i = 0; i < kZeroBlockSize; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(run.image() + i), _mm_setzero_si128());
            run.advance(lf, kZeroBlockSize);
            continue;
        }
        const LineEnds ends = lineEndsSse41(line + kDataLineColumns);
        if (!decodeDataLineSse41(line, run.image()))
            break;
        const char* lf = guess.lineEnd(line, ends, run.end(), lineEndsSse41);
        if (!lf)
            break;
        run.advance(lf, kDataLineSize);
    }
    return run.result();
}

// AVX2: the first 32 columns in one vector, columns 15-46 in another; each half of a vector
// shuffles on its own, so pairs 0-7 come from the low halves, 8-15 from the high ones.

constexpr Row32 kPairsFrom0 = join(makePairGather(0, 0, 0), makePairGather(1, 16, 0));
constexpr Row32 kPairsFrom15 = join(makePairGather(0, 15, 16), makePairGather(1, 31, 32));

VOREL_AVX2 __m256i load32(const void* from) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}
VOREL_AVX2 __m256i broadcast(const Row16& row) {
    return _mm256_broadcastsi128_si256(load16(row.data()));
}

// The constants of the loop, loaded once.
struct Avx2Constants {
    VOREL_AVX2 Avx2Constants()
        : nibble(_mm256_set1_epi8(0x0F)), highClasses(broadcast(kHighClasses)),
          lowClasses(broadcast(kLowClasses)), letterAdds(broadcast(kLetterAdds)),
          breaks(broadcast(kBreaks)), breakFold(_mm256_set1_epi8(kBreakFold)),
          weights(_mm256_set1_epi16(kDigitWeights)), pairsFrom0(load32(kPairsFrom0.data())),
          pairsFrom15(load32(kPairsFrom15.data())), lf(_mm256_set1_epi8(kLf)),
          mark(_mm256_set1_epi8(kEndOfFile)) {}
    __m256i nibble, highClasses, lowClasses, letterAdds, breaks, breakFold, weights, pairsFrom0,
        pairsFrom15, lf, mark;
};

VOREL_AVX2 __m256i breaks(__m256i text, const Avx2Constants& k) {
    const __m256i folded = _mm256_and_si256(text, k.breakFold);
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.breaks, folded), folded);
}

VOREL_AVX2 bool decodeDataLineAvx2(const char* text, unsigned char* out, const Avx2Constants& k) {
    const __m256i columns0 = load32(text);
    const __m256i columns15 = load32(text + 15);
    const __m256i pairs = _mm256_or_si256(_mm256_shuffle_epi8(columns0, k.pairsFrom0),
                                          _mm256_shuffle_epi8(columns15, k.pairsFrom15));
    const __m256i low = _mm256_and_si256(pairs, k.nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(pairs, 4), k.nibble);
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(k.highClasses, high),
                                             _mm256_shuffle_epi8(k.lowClasses, low));
    const __m256i bad = _mm256_or_si256(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256()),
                                        _mm256_or_si256(breaks(columns0, k), breaks(columns15, k)));
    const __m256i values = _mm256_add_epi8(low, _mm256_shuffle_epi8(k.letterAdds, high));
    const __m256i words = _mm256_maddubs_epi16(values, k.weights);
    // Packing works in halves: pairs 0-7 land in the first quarter, 8-15 in the third.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    return _mm256_testz_si256(bad, bad);
}

VOREL_AVX2 LineEnds lineEndsAvx2(const char* from, const Avx2Constants& k) {
    const __m256i text = load32(from);
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, k.lf))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, k.mark)))};
}

VOREL_AVX2 DecodedRun decodeAvx2(const char* text, std::size_t size, unsigned char* out,
                                 std::size_t room) {
    const Avx2Constants k;
    const auto lineEnds = [&k](const char* from) VOREL_AVX2 { return lineEndsAvx2(from, k); };
    BlockRun run(text, size, out, room);
    LineGuess guess;
    while (run.hasRoom()) {
        const char* line = run.line();
        if (startsZeroBlock(line)) {
            const char* lf = findLineEnd(line + 3, run.end(), lineEnds);
            if (!lf)
                break;
            // Plain stores: memset of a fixed size may become "rep stos", slow to start.
            for (std::size_t i = 0; i < kZeroBlockSize; i += 32)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(run.image() + i),
                                    _mm256_setzero_si256());
            run.advance(lf, kZeroBlockSize);
            continue;
        }
        const LineEnds ends = lineEnds(line + kDataLineColumns);
        if (!decodeDataLineAvx2(line, run.image(), k))
            break;
        const char* lf = guess.lineEnd(line, ends, run.end(), lineEnds);
        if (!lf)
            break;
        run.advance(lf, kDataLineSize);
    }
    return run.result();
}

} // namespace

BlockDecoder sse41Decoder() {
    return __builtin_cpu_supports("sse4.1") ? decodeSse41 : nullptr;
}
BlockDecoder avx2Decoder() {
    return __builtin_cpu_supports("avx2") ? decodeAvx2 : nullptr;
}

#else

BlockDecoder sse41Decoder() {
    return nullptr;
}
BlockDecoder avx2Decoder() {
    return nullptr;
}

#endif

} // namespace vorel::detail
