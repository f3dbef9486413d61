#include "platform/ShownName.h"

#include <cstdio>

namespace vorel {

namespace {

void appendOctal(std::string& out, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\%03o", byte);
    out += text;
}

// The length of the UTF-8 sequence starting at `at`, or 0 when it is not one (a stray
// continuation byte, an overlong or cut-off sequence, a surrogate, past U+10FFFF).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    unsigned long min;
    unsigned long value;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, min = 0x80, value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, min = 0x800, value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, min = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        value = value << 6 | (byte(i) & 0x3f);
    }
    if (value < min || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    // U+0080 to U+009F are the C1 controls: CSI (U+009B) starts an escape sequence as ESC [ does.
    if (value < 0xa0)
        return 0;
    return length;
}

// C's escapes where there is one, so that "a\nb" reads as it would in C; octal for the rest.
std::string escapeOf(unsigned char byte) {
    static constexpr char kLetters[] = "abtnvfr"; // for '\a' (7) to '\r' (13)
    if (byte >= '\a' && byte <= '\r')
        return std::string{'\\', kLetters[byte - '\a']};
    std::string out;
    appendOctal(out, byte);
    return out;
}

} // namespace

std::string shownName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += name[at++];
            continue;
        }
        if (byte >= 0x80) {
            if (const std::size_t length = utf8Length(name, at)) {
                out.append(name.substr(at, length));
                at += length;
            } else {
                appendOctal(out, byte);
                ++at;
            }
            continue;
        }
        out += escapeOf(byte);
        ++at;
    }
    return out;
}

} // namespace vorel
