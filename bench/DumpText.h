#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vorel::bench {

// Dump text as people feed the converter: sixteen random bytes a line in hex pairs, two spaces,
// the printable rendering of the bytes, and a line end; now and then an "STE" line.
class DumpText {
public:
    enum class LineEnds { CrLf, Lf, Mixed };

    explicit DumpText(LineEnds ends = LineEnds::CrLf, std::size_t zeroBlockEvery = 1000,
                      std::uint64_t start = 1)
        : ends_(ends), zeroBlockEvery_(zeroBlockEvery), random_(start) {}

    // Lines of the 47 columns of pairs alone, without the printable rendering, as some dumps are.
    DumpText& bare() {
        bare_ = true;
        return *this;
    }

    // Appends lines to `text` until it holds at least `size` bytes.
    void appendUntil(std::string& text, std::size_t size) {
        while (text.size() < size)
            appendLine(text);
    }

    void appendLine(std::string& text) {
        ++lines_;
        if (zeroBlockEvery_ != 0 && lines_ % zeroBlockEvery_ == 0) {
            text += "STE";
            appendLineEnd(text);
            return;
        }
        static constexpr char kDigits[] = "0123456789ABCDEF";
        unsigned char bytes[16];
        const std::uint64_t low = random_();
        const std::uint64_t high = random_();
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<unsigned char>(low >> (8 * i));
            bytes[i + 8] = static_cast<unsigned char>(high >> (8 * i));
        }
        char line[47 + 2 + 16];
        for (int i = 0; i < 16; ++i) {
            line[3 * i] = kDigits[bytes[i] >> 4];
            line[3 * i + 1] = kDigits[bytes[i] & 15];
            if (i < 15)
                line[3 * i + 2] = ' ';
        }
        line[47] = line[48] = ' ';
        for (int i = 0; i < 16; ++i)
            line[49 + i] = bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
        text.append(line, bare_ ? 47 : sizeof line);
        appendLineEnd(text);
    }

    // A file of only zero blocks: "STE" with CR LF.
    static void appendZeroBlocks(std::string& text, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            text += "STE\r\n";
    }

private:
    // Mixed ends: mostly CR LF, with LF alone and, rarely, a blank line between.
    void appendLineEnd(std::string& text) {
        switch (ends_) {
        case LineEnds::CrLf:
            text += "\r\n";
            return;
        case LineEnds::Lf:
            text += '\n';
            return;
        case LineEnds::Mixed:
            const std::uint64_t pick = random_() % 16;
            text += pick < 8 ? "\r\n" : pick < 15 ? "\n" : "\r\n\r\n";
            return;
        }
    }

    LineEnds ends_;
    std::size_t zeroBlockEvery_;
    std::mt19937_64 random_;
    std::size_t lines_ = 0;
    bool bare_ = false;
};

} // namespace vorel::bench
