// The fast path on x86-64: the 47 columns of a data line are checked and decoded with a handful
// of vector operations, and the line's end is searched 16 or 32 bytes at a time. The decoders are
// compiled for SSE4.1 and for AVX2 whatever the build's target, through function attributes, and
// chosen at run time: the program still runs on any x86-64.

#include "conversion/BlockDecoder.h"
#include "conversion/LineDecoder.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOREL_X86_DECODERS 1
#include <immintrin.h>
#endif

#include <array>

namespace vorel::detail {

#ifdef VOREL_X86_DECODERS

namespace {

#define VOREL_SSE41 __attribute__((target("sse4.1")))
#define VOREL_AVX2 __attribute__((target("avx2")))

constexpr char kLf = 0x0A;
constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kColumns = 48; // the 47 that matter, and one more in the same reads

using Row16 = std::array<signed char, 16>;
using Row48 = std::array<signed char, kColumns>;

// A byte's class is the AND of what its high and its low nibble look up:
//   bit 0: a digit 0-9 (high nibble 3, low 0-9)
//   bit 1: a letter A-F or a-f (high nibble 4 or 6, low 1-6)
//   bit 2: LF, CR or the end-of-file mark (high 0 or 1, low A or D; so 0x1D too, which only sends
//          its line to the simple path)
constexpr Row16 kHighClasses = {4, 4, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Row16 kLowClasses = {1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 4, 0, 0, 4, 0, 0};
// What a hex digit adds to its low nibble: 9 for a letter ('A' is 0x41, 1 + 9 = 10).
constexpr Row16 kLetterAdds = {0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A column is bad when (class & kClassMasks) == kBadClasses: a pair column that is no digit, a
// separator that ends or cuts the line. Column 48 is never bad (mask 0, compared with -1).
constexpr bool isPairColumn(std::size_t column) {
    return column % 3 != 2;
}
constexpr Row48 makeClassMasks() {
    Row48 masks{};
    for (std::size_t c = 0; c < kDataLineColumns; ++c)
        masks[c] = isPairColumn(c) ? 3 : 4;
    return masks;
}
constexpr Row48 makeBadClasses() {
    Row48 bad{};
    for (std::size_t c = 0; c < kColumns; ++c)
        bad[c] = c == kDataLineColumns ? -1 : isPairColumn(c) ? 0 : 4;
    return bad;
}
constexpr Row48 kClassMasks = makeClassMasks();
constexpr Row48 kBadClasses = makeBadClasses();

// Shuffles that gather the digits of pairs `first`.. `first + 7` side by side, high digit first,
// from the 16 columns starting at `from`; -1 takes a zero.
constexpr Row16 makePairGather(std::size_t first, std::size_t from) {
    Row16 gather{};
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t column = 3 * (first + k / 2) + k % 2;
        gather[k] =
            column >= from && column < from + 16 ? static_cast<signed char>(column - from) : -1;
    }
    return gather;
}
constexpr Row16 kPairs0From0 = makePairGather(0, 0);
constexpr Row16 kPairs0From16 = makePairGather(0, 16);
constexpr Row16 kPairs8From16 = makePairGather(8, 16);
constexpr Row16 kPairs8From32 = makePairGather(8, 32);
// The same for 32-byte vectors, whose two halves shuffle on their own: the first vector holds
// columns 0-31, the second 16-47, and the result pairs 0-7 in its low half, 8-15 in its high one.
constexpr std::array<signed char, 32> join(const Row16& low, const Row16& high) {
    std::array<signed char, 32> joined{};
    for (std::size_t k = 0; k < 16; ++k) {
        joined[k] = low[k];
        joined[k + 16] = high[k];
    }
    return joined;
}
constexpr Row16 kNeverBad = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Row16 kNoClass = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr Row16 row16(const Row48& row, std::size_t from) {
    Row16 part{};
    for (std::size_t k = 0; k < 16; ++k)
        part[k] = row[from + k];
    return part;
}
constexpr auto kPairsWide0 = join(kPairs0From0, kPairs8From16);
constexpr auto kPairsWide16 = join(kPairs0From16, kPairs8From32);
// In the second wide vector, columns 16-31 are checked by the first already.
constexpr auto kClassMasksWide0 = join(row16(kClassMasks, 0), row16(kClassMasks, 16));
constexpr auto kBadClassesWide0 = join(row16(kBadClasses, 0), row16(kBadClasses, 16));
constexpr auto kClassMasksWide16 = join(kNeverBad, row16(kClassMasks, 32));
constexpr auto kBadClassesWide16 = join(kNoClass, row16(kBadClasses, 32));

// Weights that make one 16-bit sum of each pair of digits: 16 * high + low.
constexpr short kDigitWeights = 0x0110;

bool startsZeroBlock(const char* line) {
    return line[0] == 'S' && line[1] == 'T' && line[2] == 'E';
}

// SSE4.1

VOREL_SSE41 __m128i load16(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// The digit values of 16 columns; `bad` collects the columns that break the line.
VOREL_SSE41 __m128i digitValues(__m128i text, std::size_t from, __m128i& bad) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(text, nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(text, 4), nibble);
    const __m128i classes = _mm_and_si128(_mm_shuffle_epi8(load16(kHighClasses.data()), high),
                                          _mm_shuffle_epi8(load16(kLowClasses.data()), low));
    const __m128i checked = _mm_and_si128(classes, load16(kClassMasks.data() + from));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(checked, load16(kBadClasses.data() + from)));
    return _mm_add_epi8(low, _mm_shuffle_epi8(load16(kLetterAdds.data()), high));
}

// Writes the 16 bytes of the data line at `text` (48 bytes readable); false when the line is
// not a common one.
VOREL_SSE41 bool decodeDataLineSse41(const char* text, unsigned char* out) {
    __m128i bad = _mm_setzero_si128();
    const __m128i columns0 = digitValues(load16(text), 0, bad);
    const __m128i columns16 = digitValues(load16(text + 16), 16, bad);
    const __m128i columns32 = digitValues(load16(text + 32), 32, bad);
    const __m128i pairs0 = _mm_or_si128(_mm_shuffle_epi8(columns0, load16(kPairs0From0.data())),
                                        _mm_shuffle_epi8(columns16, load16(kPairs0From16.data())));
    const __m128i pairs8 = _mm_or_si128(_mm_shuffle_epi8(columns16, load16(kPairs8From16.data())),
                                        _mm_shuffle_epi8(columns32, load16(kPairs8From32.data())));
    const __m128i weights = _mm_set1_epi16(kDigitWeights);
    const __m128i bytes =
        _mm_packus_epi16(_mm_maddubs_epi16(pairs0, weights), _mm_maddubs_epi16(pairs8, weights));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return _mm_testz_si128(bad, bad);
}

// The LF ending the line whose rest begins at `from`; null when an end-of-file mark comes first,
// or the LF is not within `end` less a vector's width.
VOREL_SSE41 const char* findLineEndSse41(const char* from, const char* end) {
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i mark = _mm_set1_epi8(kEndOfFile);
    for (; end - from >= 16; from += 16) {
        const __m128i text = load16(from);
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(text, lf), _mm_cmpeq_epi8(text, mark)));
        if (hits != 0) {
            const char* hit = from + __builtin_ctz(static_cast<unsigned>(hits));
            return *hit == kLf ? hit : nullptr;
        }
    }
    return nullptr;
}

VOREL_SSE41 DecodedRun decodeSse41(const char* text, std::size_t size, unsigned char* out,
                                   std::size_t room) {
    const char* const end = text + size;
    const char* line = text;
    unsigned char* image = out;
    std::size_t lines = 0;
    while (end - line >= static_cast<std::ptrdiff_t>(kColumns) &&
           room - static_cast<std::size_t>(image - out) >= kMaxLineImage) {
        const char* lf;
        if (startsZeroBlock(line)) {
            lf = findLineEndSse41(line + 3, end);
            if (!lf)
                break;
            for (std::size_t i = 0; i < kZeroBlockSize; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(image + i), _mm_setzero_si128());
            image += kZeroBlockSize;
        } else {
            if (!decodeDataLineSse41(line, image))
                break;
            lf = findLineEndSse41(line + kDataLineColumns, end);
            if (!lf)
                break;
            image += kDataLineSize;
        }
        line = lf + 1;
        ++lines;
    }
    return {static_cast<std::size_t>(line - text), lines, static_cast<std::size_t>(image - out)};
}

// AVX2: the same steps on 32 columns at a time.

VOREL_AVX2 __m256i load32(const void* from) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}
VOREL_AVX2 __m256i broadcast(const Row16& row) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data())));
}

VOREL_AVX2 __m256i digitValues(__m256i text, const signed char* masks,
                               const signed char* badClasses, __m256i& bad) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(text, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(text, 4), nibble);
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(broadcast(kHighClasses), high),
                                             _mm256_shuffle_epi8(broadcast(kLowClasses), low));
    const __m256i checked = _mm256_and_si256(classes, load32(masks));
    bad = _mm256_or_si256(bad, _mm256_cmpeq_epi8(checked, load32(badClasses)));
    return _mm256_add_epi8(low, _mm256_shuffle_epi8(broadcast(kLetterAdds), high));
}

VOREL_AVX2 bool decodeDataLineAvx2(const char* text, unsigned char* out) {
    __m256i bad = _mm256_setzero_si256();
    const __m256i columns0 =
        digitValues(load32(text), kClassMasksWide0.data(), kBadClassesWide0.data(), bad);
    const __m256i columns16 =
        digitValues(load32(text + 16), kClassMasksWide16.data(), kBadClassesWide16.data(), bad);
    const __m256i pairs =
        _mm256_or_si256(_mm256_shuffle_epi8(columns0, load32(kPairsWide0.data())),
                        _mm256_shuffle_epi8(columns16, load32(kPairsWide16.data())));
    const __m256i words = _mm256_maddubs_epi16(pairs, _mm256_set1_epi16(kDigitWeights));
    // Packing works in halves: pairs 0-7 land in the first quarter, 8-15 in the third.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    return _mm256_testz_si256(bad, bad);
}

VOREL_AVX2 const char* findLineEndAvx2(const char* from, const char* end) {
    const __m256i lf = _mm256_set1_epi8(kLf);
    const __m256i mark = _mm256_set1_epi8(kEndOfFile);
    for (; end - from >= 32; from += 32) {
        const __m256i text = load32(from);
        const int hits = _mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(text, lf), _mm256_cmpeq_epi8(text, mark)));
        if (hits != 0) {
            const char* hit = from + __builtin_ctz(static_cast<unsigned>(hits));
            return *hit == kLf ? hit : nullptr;
        }
    }
    return nullptr;
}

VOREL_AVX2 DecodedRun decodeAvx2(const char* text, std::size_t size, unsigned char* out,
                                 std::size_t room) {
    const char* const end = text + size;
    const char* line = text;
    unsigned char* image = out;
    std::size_t lines = 0;
    while (end - line >= static_cast<std::ptrdiff_t>(kColumns) &&
           room - static_cast<std::size_t>(image - out) >= kMaxLineImage) {
        const char* lf;
        if (startsZeroBlock(line)) {
            lf = findLineEndAvx2(line + 3, end);
            if (!lf)
                break;
            // Plain stores: memset of a fixed size may become "rep stos", slow to start.
            for (std::size_t i = 0; i < kZeroBlockSize; i += 32)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(image + i), _mm256_setzero_si256());
            image += kZeroBlockSize;
        } else {
            if (!decodeDataLineAvx2(line, image))
                break;
            lf = findLineEndAvx2(line + kDataLineColumns, end);
            if (!lf)
                break;
            image += kDataLineSize;
        }
        line = lf + 1;
        ++lines;
    }
    return {static_cast<std::size_t>(line - text), lines, static_cast<std::size_t>(image - out)};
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
