#pragma once

#include <string>
#include <string_view>

namespace vorel::test {

enum class ByteOrder { Little, Big };

// Each byte as the code unit of the same value (the text read as Latin-1).
inline std::u16string widened(std::string_view bytes) {
    std::u16string text;
    for (char c : bytes)
        text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}

// The text in UTF-16 with its byte-order mark, as Windows tools save it.
inline std::string utf16(std::u16string_view text, ByteOrder order) {
    std::string bytes = order == ByteOrder::Little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += order == ByteOrder::Little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

inline std::string utf16(std::string_view bytes, ByteOrder order) {
    return utf16(widened(bytes), order);
}

// The text with each LF and CR LF made a lone CR, as old Mac tools and serial captures end lines.
inline std::string withCrLineEnds(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

} // namespace vorel::test
