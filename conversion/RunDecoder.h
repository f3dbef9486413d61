#pragma once

#include "conversion/DecoderPath.h"

#include <cstddef>

namespace vorel::detail {

// The fast paths share one contract: given the text from the start of a line, frame and decode
// the lines that follow as long as each is a common one:
//
//  - a zero-block line: "STE", with no end-of-file mark before its LF; or
//  - a data line whose first 47 characters hold neither LF, CR nor the end-of-file mark, whose
//    32 pair characters are all hex digits and whose 15 separators none, and with no end-of-file
//    mark between column 47 and its LF;
//
// and whose LF lies within `size`. For such lines LineReader and decodeLine can give nothing but
// the line's image, so the run may skip them. A decoder stops before the first line that is
// anything else (a short, blank or broken line, a lone CR, a mark, a line that runs past the end of
// `text`), or whose image would not fit in `room`; it may also stop earlier, near the end of
// `text`, where its wide reads would pass the end. The simple path then takes the next line, which
// is how every error and every odd line gets the reference treatment.
//
// The text is the reader's: 8-bit, or narrowed from UTF-16 (TextInput.h). A text with CR line ends
// is never handed to a run decoder, which knows only LF and CR LF.
struct DecodedRun {
    std::size_t textSize; // whole lines, with their line ends
    std::size_t lines;
    std::size_t imageSize; // bytes written to `out`
};

using RunDecoder = DecodedRun (*)(const char* text, std::size_t size, unsigned char* out,
                                  std::size_t room);

DecodedRun decodePortable(const char* text, std::size_t size, unsigned char* out, std::size_t room);

// The vector decoders; null where the build or the processor lacks them: x86-64's, and arm64's.
RunDecoder sse41Decoder();
RunDecoder avx2Decoder();
RunDecoder neonDecoder();

// The decoder of `path`, or null for Simple or a path not available.
RunDecoder runDecoderFor(DecoderPath path);

} // namespace vorel::detail
