#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel::test {

// A data line without its line end, so that each test ends it as its case needs, and the 16 bytes
// it stands for.
inline const std::string kLine = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
inline const std::string
    kLineImage("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);

inline std::string repeated(std::string_view text, std::size_t count) {
    std::string all;
    all.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// `count` copies of kLine, each ended by `lineEnd`: a dump of several reads or chunks.
inline std::string manyLines(std::size_t count, std::string_view lineEnd) {
    return repeated(kLine + std::string(lineEnd), count);
}

} // namespace vorel::test
