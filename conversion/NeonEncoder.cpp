// The encoder on arm64 with NEON: a line's 16 bytes split into nibbles, each nibble looked up as a
// digit in one lookup, and the high digits, the low digits and the spaces stored interleaved in
// one store of three vectors (vst3q_u8), which is columns 1-48; the text column chosen byte by
// byte. Two vector stores a line.

#include "conversion/RunEncoder.h"
#include "conversion/SimdTables.h"

#include <cstdint>

namespace vorel::detail {

#ifdef VOREL_NEON_DECODERS

namespace {

using namespace simd;

struct NeonEncoding {
    NeonEncoding()
        : digits(loadRow(kHexDigits)), nibble(vdupq_n_u8(0x0F)), spaces(vdupq_n_u8(' ')),
          firstText(vdupq_n_u8(0x20)), afterText(vdupq_n_u8(0x7F)), dots(vdupq_n_u8('.')) {}
    uint8x16_t digits, nibble, spaces, firstText, afterText, dots;
};

void encodeLineNeon(uint8x16_t bytes, char* out, bool crLf, const NeonEncoding& k) {
    std::uint8_t* to = reinterpret_cast<std::uint8_t*>(out);
    const uint8x16x3_t columns = {{vqtbl1q_u8(k.digits, vshrq_n_u8(bytes, 4)),
                                   vqtbl1q_u8(k.digits, vandq_u8(bytes, k.nibble)), k.spaces}};
    vst3q_u8(to, columns);
    // Bytes are compared as unsigned: one from 0x80 up is no text.
    const uint8x16_t printable =
        vandq_u8(vcgeq_u8(bytes, k.firstText), vcltq_u8(bytes, k.afterText));
    out[48] = ' ';
    vst1q_u8(to + kDumpTextColumn, vbslq_u8(printable, bytes, k.dots));
    char* end = out + kDumpTextColumn + 16;
    if (crLf)
        *end++ = '\r';
    *end = '\n';
}

std::size_t encodeNeon(const unsigned char* image, std::size_t lines, char* out, bool crLf) {
    const NeonEncoding k;
    const std::size_t lineSize = kDumpLineSize + crLf;
    for (std::size_t line = 0; line < lines; ++line, image += 16, out += lineSize) {
        const uint8x16_t bytes = vld1q_u8(image);
        if (vmaxvq_u8(bytes) == 0)
            return line;
        encodeLineNeon(bytes, out, crLf, k);
    }
    return lines;
}

} // namespace

RunEncoder neonEncoder() {
    return encodeNeon;
}

#else

RunEncoder neonEncoder() {
    return nullptr;
}

#endif

} // namespace vorel::detail
