// The encoders on x86-64: a line's 16 bytes split into nibbles, each nibble looked up as a digit in
// one shuffle, the digits interleaved into pairs and shuffled into their columns with the spaces
// between them, and the text column chosen byte by byte; four vector stores a line. With AVX2 the
// same steps on two lines at once, one in each half of a vector.

#include "conversion/RunEncoder.h"
#include "conversion/SimdTables.h"

#include <cstdint>

namespace vorel::detail {

#ifdef VOREL_X86_DECODERS

namespace {

using namespace simd;

// A shuffle that puts the digits of `half` (pairs 0-7 or 8-15, as 16 interleaved digits, high
// first) into the 16 columns from `from`, or a zero where that column is no digit of theirs.
constexpr Row16 makeDigitPlaces(std::size_t half, std::size_t from) {
    Row16 places{};
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t column = from + k;
        const std::size_t digit = 2 * (column / 3) + column % 3; // of the 32, if it is one
        const bool here = column < 47 && column % 3 != 2 && digit / 16 == half;
        places[k] = here ? static_cast<signed char>(digit % 16) : -1;
    }
    return places;
}
// The spaces among the 16 columns from `from`: after each pair, and column 48.
constexpr Row16 makeSpaces(std::size_t from) {
    Row16 spaces{};
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t column = from + k;
        spaces[k] = column >= 47 || column % 3 == 2 ? ' ' : 0;
    }
    return spaces;
}

constexpr Row16 kLowFrom0 = makeDigitPlaces(0, 0);
constexpr Row16 kLowFrom16 = makeDigitPlaces(0, 16);
constexpr Row16 kHighFrom16 = makeDigitPlaces(1, 16);
constexpr Row16 kHighFrom32 = makeDigitPlaces(1, 32);
constexpr Row16 kSpacesFrom0 = makeSpaces(0);
constexpr Row16 kSpacesFrom16 = makeSpaces(16);
constexpr Row16 kSpacesFrom32 = makeSpaces(32);

VOREL_SSE41 void store16(char* to, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value);
}

// Columns 1-48, 50-65 and the line end of the line of `bytes` from `out`.
VOREL_SSE41 void storeLine(char* out, __m128i columns0, __m128i columns16, __m128i columns32,
                           __m128i text, bool crLf) {
    store16(out, columns0);
    store16(out + 16, columns16);
    store16(out + 32, columns32);
    out[48] = ' ';
    store16(out + kDumpTextColumn, text);
    char* end = out + kDumpTextColumn + 16;
    if (crLf)
        *end++ = '\r';
    *end = '\n';
}

struct Sse41Encoding {
    VOREL_SSE41 Sse41Encoding()
        : nibble(_mm_set1_epi8(0x0F)), digits(load16(kHexDigits.data())),
          lowFrom0(load16(kLowFrom0.data())), lowFrom16(load16(kLowFrom16.data())),
          highFrom16(load16(kHighFrom16.data())), highFrom32(load16(kHighFrom32.data())),
          spacesFrom0(load16(kSpacesFrom0.data())), spacesFrom16(load16(kSpacesFrom16.data())),
          spacesFrom32(load16(kSpacesFrom32.data())), beforeText(_mm_set1_epi8(0x1F)),
          afterText(_mm_set1_epi8(0x7F)), dots(_mm_set1_epi8('.')) {}
    __m128i nibble, digits, lowFrom0, lowFrom16, highFrom16, highFrom32, spacesFrom0, spacesFrom16,
        spacesFrom32, beforeText, afterText, dots;
};

VOREL_SSE41 void encodeLineSse41(__m128i bytes, char* out, bool crLf, const Sse41Encoding& k) {
    const __m128i high =
        _mm_shuffle_epi8(k.digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), k.nibble));
    const __m128i low = _mm_shuffle_epi8(k.digits, _mm_and_si128(bytes, k.nibble));
    const __m128i pairs0 = _mm_unpacklo_epi8(high, low);
    const __m128i pairs8 = _mm_unpackhi_epi8(high, low);
    const __m128i columns0 = _mm_or_si128(_mm_shuffle_epi8(pairs0, k.lowFrom0), k.spacesFrom0);
    const __m128i columns16 = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(pairs0, k.lowFrom16), _mm_shuffle_epi8(pairs8, k.highFrom16)),
        k.spacesFrom16);
    const __m128i columns32 = _mm_or_si128(_mm_shuffle_epi8(pairs8, k.highFrom32), k.spacesFrom32);
    // Signed compares: a byte from 0x80 up is below 0x1F.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, k.beforeText), _mm_cmplt_epi8(bytes, k.afterText));
    const __m128i text = _mm_blendv_epi8(k.dots, bytes, printable);
    storeLine(out, columns0, columns16, columns32, text, crLf);
}

VOREL_SSE41 std::size_t encodeSse41(const unsigned char* image, std::size_t lines, char* out,
                                    bool crLf) {
    const Sse41Encoding k;
    const std::size_t lineSize = kDumpLineSize + crLf;
    for (std::size_t line = 0; line < lines; ++line, image += 16, out += lineSize) {
        const __m128i bytes = load16(image);
        if (_mm_testz_si128(bytes, bytes))
            return line;
        encodeLineSse41(bytes, out, crLf, k);
    }
    return lines;
}

VOREL_AVX2 __m256i broadcast(const Row16& row) {
    return _mm256_broadcastsi128_si256(load16(row.data()));
}

struct Avx2Encoding {
    VOREL_AVX2 Avx2Encoding()
        : nibble(_mm256_set1_epi8(0x0F)), digits(broadcast(kHexDigits)),
          lowFrom0(broadcast(kLowFrom0)), lowFrom16(broadcast(kLowFrom16)),
          highFrom16(broadcast(kHighFrom16)), highFrom32(broadcast(kHighFrom32)),
          spacesFrom0(broadcast(kSpacesFrom0)), spacesFrom16(broadcast(kSpacesFrom16)),
          spacesFrom32(broadcast(kSpacesFrom32)), beforeText(_mm256_set1_epi8(0x1F)),
          afterText(_mm256_set1_epi8(0x7F)), dots(_mm256_set1_epi8('.')) {}
    __m256i nibble, digits, lowFrom0, lowFrom16, highFrom16, highFrom32, spacesFrom0, spacesFrom16,
        spacesFrom32, beforeText, afterText, dots;
};

// The two lines of `bytes`, the first from its low half.
VOREL_AVX2 void encodeTwoLinesAvx2(__m256i bytes, char* out, std::size_t lineSize, bool crLf,
                                   const Avx2Encoding& k) {
    const __m256i high =
        _mm256_shuffle_epi8(k.digits, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), k.nibble));
    const __m256i low = _mm256_shuffle_epi8(k.digits, _mm256_and_si256(bytes, k.nibble));
    const __m256i pairs0 = _mm256_unpacklo_epi8(high, low);
    const __m256i pairs8 = _mm256_unpackhi_epi8(high, low);
    const __m256i columns0 =
        _mm256_or_si256(_mm256_shuffle_epi8(pairs0, k.lowFrom0), k.spacesFrom0);
    const __m256i columns16 =
        _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(pairs0, k.lowFrom16),
                                        _mm256_shuffle_epi8(pairs8, k.highFrom16)),
                        k.spacesFrom16);
    const __m256i columns32 =
        _mm256_or_si256(_mm256_shuffle_epi8(pairs8, k.highFrom32), k.spacesFrom32);
    const __m256i printable = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, k.beforeText),
                                               _mm256_cmpgt_epi8(k.afterText, bytes));
    const __m256i text = _mm256_blendv_epi8(k.dots, bytes, printable);
    storeLine(out, _mm256_castsi256_si128(columns0), _mm256_castsi256_si128(columns16),
              _mm256_castsi256_si128(columns32), _mm256_castsi256_si128(text), crLf);
    storeLine(out + lineSize, _mm256_extracti128_si256(columns0, 1),
              _mm256_extracti128_si256(columns16, 1), _mm256_extracti128_si256(columns32, 1),
              _mm256_extracti128_si256(text, 1), crLf);
}

VOREL_AVX2 std::size_t encodeAvx2(const unsigned char* image, std::size_t lines, char* out,
                                  bool crLf) {
    const Avx2Encoding k;
    const std::size_t lineSize = kDumpLineSize + crLf;
    std::size_t line = 0;
    for (; line + 2 <= lines; line += 2, image += 32, out += 2 * lineSize) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(image));
        const auto zeros = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
        if ((zeros & 0xFFFF) == 0xFFFF)
            return line;
        // A zero second line is written too, within the room of the two, and not counted.
        encodeTwoLinesAvx2(bytes, out, lineSize, crLf, k);
        if (zeros >> 16 == 0xFFFF)
            return line + 1;
    }
    if (line < lines)
        line += encodeSse41(image, lines - line, out, crLf);
    return line;
}

} // namespace

RunEncoder sse41Encoder() {
    return hasSse41() ? encodeSse41 : nullptr;
}

RunEncoder avx2Encoder() {
    return hasAvx2() ? encodeAvx2 : nullptr;
}

#else

RunEncoder sse41Encoder() {
    return nullptr;
}

RunEncoder avx2Encoder() {
    return nullptr;
}

#endif

} // namespace vorel::detail
