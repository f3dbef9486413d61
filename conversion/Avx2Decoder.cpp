// The fast path on x86-64 with AVX2: the steps of the SSE4.1 decoder (Sse41Decoder.cpp) on 32
// columns at a time.

#include "conversion/LineDecoder.h"
#include "conversion/LineGuess.h"
#include "conversion/RunDecoder.h"
#include "conversion/SimdTables.h"

#include <cstdint>

namespace vorel::detail {

#ifdef VOREL_X86_DECODERS

namespace {

using namespace simd;

// AVX2: the first 32 columns in one vector, columns 15-46 in another; each half of a vector
// shuffles on its own, so pairs 0-7 come from the low halves, 8-15 from the high ones.

constexpr Row32 kPairsFrom0 = join(makePairGather(0, 0, 0), makePairGather(1, 16, 0));
constexpr Row32 kPairsFrom15 = join(makePairGather(0, 15, 16), makePairGather(1, 31, 32));
// The separators likewise: 0-4 in the low half, 5-14 in the high one.
constexpr Row32 kSeparatorsFrom0 = join(makeSeparatorGather(0, 0), makeSeparatorGather(16, 0));
constexpr Row32 kSeparatorsFrom15 = join(makeSeparatorGather(15, 32), makeSeparatorGather(31, 32));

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
          separatorHighClasses(broadcast(kSeparatorHighClasses)),
          separatorLowClasses(broadcast(kSeparatorLowClasses)),
          weights(_mm256_set1_epi16(kDigitWeights)), pairsFrom0(load32(kPairsFrom0.data())),
          pairsFrom15(load32(kPairsFrom15.data())),
          separatorsFrom0(load32(kSeparatorsFrom0.data())),
          separatorsFrom15(load32(kSeparatorsFrom15.data())), lf(_mm256_set1_epi8(kLf)),
          mark(_mm256_set1_epi8(kEndOfFile)) {}
    __m256i nibble, highClasses, lowClasses, letterAdds, separatorHighClasses, separatorLowClasses,
        weights, pairsFrom0, pairsFrom15, separatorsFrom0, separatorsFrom15, lf, mark;
};

// Non-zero bytes where a separator is a hex digit or ends or cuts the line.
VOREL_AVX2 __m256i badSeparators(__m256i columns0, __m256i columns15, const Avx2Constants& k) {
    const __m256i separators = _mm256_or_si256(_mm256_shuffle_epi8(columns0, k.separatorsFrom0),
                                               _mm256_shuffle_epi8(columns15, k.separatorsFrom15));
    const __m256i low = _mm256_and_si256(separators, k.nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(separators, 4), k.nibble);
    return _mm256_and_si256(_mm256_shuffle_epi8(k.separatorHighClasses, high),
                            _mm256_shuffle_epi8(k.separatorLowClasses, low));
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
                                        badSeparators(columns0, columns15, k));
    const __m256i values = _mm256_add_epi8(low, _mm256_shuffle_epi8(k.letterAdds, high));
    const __m256i words = _mm256_maddubs_epi16(values, k.weights);
    // Packing works in halves: pairs 0-7 land in the first quarter, 8-15 in the third.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    return _mm256_testz_si256(bad, bad);
}

VOREL_AVX2 LineEnds lineEndsAvx2(const char* from, __m256i lf, __m256i mark) {
    const __m256i text = load32(from);
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, lf))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, mark)))};
}

// The data lines that follow while each is common and ends where the guess says. Apart from the
// loop that takes the other lines, so that nothing here calls a function: the constants stay in
// registers.
VOREL_AVX2 __attribute__((noinline)) void decodeGuessedLinesAvx2(LineRun& shared,
                                                                 const LineGuess& sharedGuess) {
    const Avx2Constants k;
    // Locals, which the image's stores cannot alias.
    const LineGuess guess = sharedGuess;
    const std::size_t length = guess.length();
    const std::size_t room = shared.roomForDataLines(length);
    const char* line = shared.line();
    unsigned char* image = shared.image();
    std::size_t count = 0;
    for (; count < room; ++count, line += length, image += kDataLineSize) {
        // An "STE" line is no data line: its S is no hex digit.
        if (!guess.holds(lineEndsAvx2(line + kDataLineColumns, k.lf, k.mark)) ||
            !decodeDataLineAvx2(line, image, k))
            break;
    }
    shared.advanceDataLines(count, length);
}

VOREL_AVX2 DecodedRun decodeAvx2(const char* text, std::size_t size, unsigned char* out,
                                 std::size_t room) {
    const Avx2Constants k;
    const auto lineEnds = [&k](const char* from)
                              VOREL_AVX2 { return lineEndsAvx2(from, k.lf, k.mark); };
    LineRun run(text, size, out, room);
    LineGuess guess;
    for (;;) {
        decodeGuessedLinesAvx2(run, guess);
        if (!run.hasRoom())
            break;
        // The line it stopped at: a zero block, a line of another length, or one to leave.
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

RunDecoder avx2Decoder() {
    return simd::hasAvx2() ? decodeAvx2 : nullptr;
}

#else

RunDecoder avx2Decoder() {
    return nullptr;
}

#endif

} // namespace vorel::detail
