#include "fuzz/DumpRules.h"

#include <algorithm>

namespace vorel::fuzz {

// The first way `text` breaks the rules for the dump of `image`, or empty. Walks both from offset
// 0: where the next 256 bytes are all zero the line must be "STE", anywhere else the data line of
// the next 16 bytes: capital pairs with single spaces (columns 1-47), two spaces, each byte as
// itself when it is 0x20-0x7E and as '.' otherwise, then the line end and nothing else.
std::string ruleBroken(const std::string& image, const std::string& text, LineEnding ending) {
    static const char kDigits[] = "0123456789ABCDEF";
    const std::string end = ending == LineEnding::CrLf ? "\r\n" : "\n";
    std::size_t at = 0;
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < image.size();) {
        ++number;
        const std::string where =
            "line " + std::to_string(number) + ", offset " + std::to_string(pos) + ": ";
        const std::size_t lineEnd = text.find(end, at);
        if (lineEnd == std::string::npos)
            return where + "no line end";
        const std::string line = text.substr(at, lineEnd - at);
        at = lineEnd + end.size();
        if (line.find_first_of("\r\n") != std::string::npos)
            return where + "a line end inside the line";
        const bool zeroBlock = image.size() - pos >= 256 &&
                               std::all_of(image.begin() + static_cast<std::ptrdiff_t>(pos),
                                           image.begin() + static_cast<std::ptrdiff_t>(pos + 256),
                                           [](char c) { return c == 0; });
        if (zeroBlock) {
            if (line != "STE")
                return where + "STE expected, not '" + line + "'";
            pos += 256;
            continue;
        }
        if (line.size() != 65)
            return where + std::to_string(line.size()) + " characters, not 65";
        for (std::size_t i = 0; i < 16; ++i) {
            const auto byte = static_cast<unsigned char>(image[pos + i]);
            if (line[3 * i] != kDigits[byte >> 4] || line[3 * i + 1] != kDigits[byte & 15])
                return where + "pair " + std::to_string(i + 1) + " is '" + line.substr(3 * i, 2) +
                       "'";
            if (i < 15 && line[3 * i + 2] != ' ')
                return where + "no space after pair " + std::to_string(i + 1);
            const char shown = byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
            if (line[49 + i] != shown)
                return where + "text column " + std::to_string(50 + i) + " is '" +
                       line.substr(49 + i, 1) + "'";
        }
        if (line.compare(47, 2, "  ") != 0)
            return where + "columns 48-49 are not two spaces";
        pos += 16;
    }
    if (at != text.size())
        return "text after the last line";
    return {};
}

} // namespace vorel::fuzz
