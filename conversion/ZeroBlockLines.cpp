/*
 * Counts the run of "STE" lines at the start of dump text, stopping at the first line without a
 * line feed, or with the end-of-file mark before it, and reports the text taken, the line count
 * and their zero bytes.
 */
#include "conversion/ZeroBlockLines.h"

#include "conversion/LineDecoder.h"

#include <cstring>

namespace vorel::detail {

namespace {

constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;
constexpr char kEndOfFile = 0x1A;

} // namespace

DecodedRun countZeroBlockLines(const char* text, std::size_t size) {
    std::size_t pos = 0;
    std::size_t lines = 0;
    // Four bytes are needed so that tail[0] exists after "STE"; pos never passes size, so the
    // subtraction cannot wrap.
    while (size - pos >= 4 && text[pos] == 'S' && text[pos + 1] == 'T' && text[pos + 2] == 'E') {
        const char* tail = text + pos + 3;
        std::size_t lineEnd; // the LF's place
        // "STE" with its line end alone is how dumps write zero blocks; anything else is searched.
        if (tail[0] == kLf) {
            lineEnd = pos + 3;
        } else if (tail[0] == kCr && size - pos >= 5 && tail[1] == kLf) {
            lineEnd = pos + 4;
        } else {
            const void* lf = std::memchr(tail, kLf, size - pos - 3);
            if (!lf)
                break;
            lineEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - text);
            // A mark before the LF ends the run, leaving that line to the other decoders.
            if (std::memchr(tail, kEndOfFile, lineEnd - pos - 3))
                break;
        }
        pos = lineEnd + 1;
        ++lines;
    }
    return {pos, lines, lines * kZeroBlockSize};
}

} // namespace vorel::detail
