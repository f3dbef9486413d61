#pragma once

#include "conversion/DecoderPath.h"

#include <cstddef>

namespace vorel::detail {

// A dump line as the writer makes it from 16 bytes of the image: the 16 pairs in capitals, each
// but the last followed by a space (columns 1-47), two spaces, the 16 bytes as text (0x20-0x7E as
// themselves, any other byte as '.', columns 50-65), and the line end, LF or CR LF.
inline constexpr std::size_t kDumpTextColumn = 49; // where the text starts, from 0
inline constexpr std::size_t kDumpLineSize = 66;   // with LF; one more with CR LF

// The encoders share one contract: write the data lines of the first `lines` lines of 16 bytes
// of `image`, one after another from `out`, and stop before the first line of 16 zero bytes (which
// may start a zero block: the writer decides). Returns the lines written. An encoder reads no byte
// of `image` past `lines` * 16 and writes none of `out` past `lines` times the line's size; every
// encoder writes the same text.
using RunEncoder = std::size_t (*)(const unsigned char* image, std::size_t lines, char* out,
                                   bool crLf);

// Byte by byte, the reference for the others.
std::size_t encodeSimple(const unsigned char* image, std::size_t lines, char* out, bool crLf);
// A table lookup a byte, in plain C++, for any processor.
std::size_t encodePortable(const unsigned char* image, std::size_t lines, char* out, bool crLf);

// The vector encoders; null where the build or the processor lacks them: x86-64's, and arm64's.
RunEncoder sse41Encoder();
RunEncoder avx2Encoder();
RunEncoder neonEncoder();

// The encoder of `path`; Best is the fastest this processor runs, Simple the reference.
RunEncoder runEncoderFor(DecoderPath path);

// One data line of the 16 bytes at `bytes`, whatever they are; returns its size.
std::size_t writeDumpLine(const unsigned char* bytes, char* out, bool crLf);

} // namespace vorel::detail
