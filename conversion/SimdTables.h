#pragma once

// What the x86-64 decoders and encoders share: the processor's features, asked here and nowhere
// else, and the tables of the decoders' shuffles and lookups. Both are compiled for SSE4.1 and for
// AVX2 whatever the build's target, through function attributes, and chosen at run time: the
// program still runs on any x86-64.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOREL_X86_DECODERS 1
#include <immintrin.h>
#endif

#ifdef VOREL_X86_DECODERS

#include <array>
#include <cstddef>

namespace vorel::detail::simd {

#define VOREL_SSE41 __attribute__((target("sse4.1")))
#define VOREL_AVX2 __attribute__((target("avx2")))

inline bool hasSse41() {
    return __builtin_cpu_supports("sse4.1");
}
inline bool hasAvx2() {
    return __builtin_cpu_supports("avx2");
}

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
// A separator must be no hex digit and no byte that ends or cuts a line (LF, CR, the end-of-file
// mark): its classes, looked up as above, share no bit. Bit 0 and 1 as above, bit 2 for LF and CR
// (high nibble 0, low A or D), bit 3 for the mark (high 1, low A).
constexpr Row16 kSeparatorHighClasses = {4, 8, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Row16 kSeparatorLowClasses = {1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 12, 0, 0, 4, 0, 0};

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
// A shuffle that gathers the 15 separators side by side, separator k (in column 3k + 3) in byte k,
// from the 16 columns starting at `from`; -1 takes a zero, which is a good separator. Columns below
// `skipBelow` are left to another shuffle.
constexpr Row16 makeSeparatorGather(std::size_t from, std::size_t skipBelow) {
    Row16 gather{};
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t column = 3 * k + 2;
        const bool here = k < 15 && column >= from && column < from + 16 && column >= skipBelow;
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

inline bool startsZeroBlock(const char* line) {
    return line[0] == 'S' && line[1] == 'T' && line[2] == 'E';
}

VOREL_SSE41 inline __m128i load16(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

} // namespace vorel::detail::simd

#endif
