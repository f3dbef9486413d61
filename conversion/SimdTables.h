#pragma once

// What the vector decoders and encoders share: the tables of their lookups, which hold on any
// processor; and each processor's features, asked here and nowhere else. On x86-64 the paths are
// compiled for SSE4.1 and for AVX2 whatever the build's target, through function attributes, and
// chosen at run time: the program still runs on any x86-64. On arm64 NEON is part of every
// processor: its path needs no attribute and no check.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOREL_X86_DECODERS 1
#include <immintrin.h>
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define VOREL_NEON_DECODERS 1
#include <arm_neon.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorel::detail::simd {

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

// The digits of a nibble, for the encoders.
constexpr Row16 kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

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

#ifdef VOREL_X86_DECODERS

#define VOREL_SSE41 __attribute__((target("sse4.1")))
#define VOREL_AVX2 __attribute__((target("avx2")))

inline bool hasSse41() {
    return __builtin_cpu_supports("sse4.1");
}
inline bool hasAvx2() {
    return __builtin_cpu_supports("avx2");
}

VOREL_SSE41 inline __m128i load16(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

#endif

#ifdef VOREL_NEON_DECODERS

// A table as NEON's lookups take it: bytes, a -1 of the x86 shuffles being 0xFF, which every
// lookup of NEON (vqtbl1q_u8) turns into a zero as a shuffle of x86 does.
inline uint8x16_t loadRow(const Row16& row) {
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(row.data()));
}

#endif

} // namespace vorel::detail::simd
