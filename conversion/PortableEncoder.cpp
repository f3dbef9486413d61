// The encoders in plain C++: the reference, a character at a time, and the portable one, which
// writes each pair with its space in one store from a table.

#include "conversion/RunEncoder.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vorel::detail {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

char textOf(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

bool isZeroLine(const unsigned char* bytes) {
    std::uint64_t words[2];
    std::memcpy(words, bytes, sizeof words);
    return (words[0] | words[1]) == 0;
}

std::size_t putLineEnd(char* at, bool crLf) {
    if (crLf)
        *at++ = '\r';
    *at = '\n';
    return crLf ? 2 : 1;
}

// Each byte's pair and two spaces as four bytes in memory order, for one store: the fourth is
// overwritten by the next pair. And each byte as text.
struct PairTable {
    std::array<std::uint32_t, 256> pairs;
    std::array<char, 256> text;
};

const PairTable& pairTable() {
    static const PairTable table = [] {
        PairTable made{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            const char pair[4] = {kDigits[byte >> 4], kDigits[byte & 15], ' ', ' '};
            std::memcpy(&made.pairs[byte], pair, 4);
            made.text[byte] = textOf(static_cast<unsigned char>(byte));
        }
        return made;
    }();
    return table;
}

} // namespace

std::size_t writeDumpLine(const unsigned char* bytes, char* out, bool crLf) {
    for (std::size_t i = 0; i < 16; ++i) {
        out[3 * i] = kDigits[bytes[i] >> 4];
        out[3 * i + 1] = kDigits[bytes[i] & 15];
        out[3 * i + 2] = ' ';
    }
    out[48] = ' ';
    for (std::size_t i = 0; i < 16; ++i)
        out[kDumpTextColumn + i] = textOf(bytes[i]);
    return kDumpTextColumn + 16 + putLineEnd(out + kDumpTextColumn + 16, crLf);
}

std::size_t encodeSimple(const unsigned char* image, std::size_t lines, char* out, bool crLf) {
    for (std::size_t line = 0; line < lines; ++line, image += 16) {
        if (isZeroLine(image))
            return line;
        out += writeDumpLine(image, out, crLf);
    }
    return lines;
}

std::size_t encodePortable(const unsigned char* image, std::size_t lines, char* out, bool crLf) {
    const PairTable& table = pairTable();
    const std::size_t lineSize = kDumpLineSize + crLf;
    for (std::size_t line = 0; line < lines; ++line, image += 16, out += lineSize) {
        if (isZeroLine(image))
            return line;
        // The last pair's fourth byte is column 49, the second of the two spaces.
        for (std::size_t i = 0; i < 16; ++i)
            std::memcpy(out + 3 * i, &table.pairs[image[i]], 4);
        char* text = out + kDumpTextColumn;
        for (std::size_t i = 0; i < 16; ++i)
            text[i] = table.text[image[i]];
        putLineEnd(text + 16, crLf);
    }
    return lines;
}

} // namespace vorel::detail
