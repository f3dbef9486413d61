#pragma once

// The frame the vector decoders share: a cursor over the text and the image, and the guess of
// where a data line ends.

#include "conversion/LineDecoder.h"
#include "conversion/RunDecoder.h"

#include <cstddef>
#include <cstdint>

namespace vorel::detail {

// Where 32 bytes hold an LF and where the end-of-file mark: bit k for byte k.
struct LineEnds {
    std::uint32_t lfs;
    std::uint32_t marks;
};

// A decoder reads the 47 columns of a data line and the 32 bytes after them.
inline constexpr std::size_t kLineReach = kDataLineColumns + 32;

// The LF that ends the line whose unexamined rest begins at `from`, looked for 32 bytes at a time
// with `lineEnds`; null when an end-of-file mark comes first, or no LF comes before `end` less 32.
template <typename LineEndsOf>
const char* findLineEnd(const char* from, const char* end, LineEndsOf lineEnds) {
    for (; end - from >= 32; from += 32) {
        const LineEnds ends = lineEnds(from);
        if (const std::uint32_t hits = ends.lfs | ends.marks) {
            const unsigned first = static_cast<unsigned>(__builtin_ctz(hits));
            return ends.marks >> first & 1 ? nullptr : from + first;
        }
    }
    return nullptr;
}

// The lines of a dump are mostly as long as the one before. A data line is taken to end where the
// last one did, which the bytes after its column 47 confirm or not: only then is its end looked
// for. The guess starts at the shortest line (an LF right after column 47).
class LineGuess {
public:
    // The LF that ends the data line at `line`, given `ends` of the 32 bytes after its column 47;
    // null as for findLineEnd.
    template <typename LineEndsOf>
    const char* lineEnd(const char* line, LineEnds ends, const char* end, LineEndsOf lineEnds) {
        if (holds(ends))
            return guessedEnd(line);
        const std::uint32_t hits = ends.lfs | ends.marks;
        if (hits == 0) // a long line: searched on, and left out of the guess
            return findLineEnd(line + kLineReach, end, lineEnds);
        const unsigned first = static_cast<unsigned>(__builtin_ctz(hits));
        if (ends.marks >> first & 1)
            return nullptr;
        offset_ = first;
        lf_ = std::uint32_t{1} << first;
        upToLf_ = lf_ | (lf_ - 1);
        return line + kDataLineColumns + first;
    }

    // Whether the guessed byte is an LF with no LF or mark before it.
    bool holds(LineEnds ends) const { return (((ends.lfs ^ lf_) | ends.marks) & upToLf_) == 0; }
    const char* guessedEnd(const char* line) const { return line + kDataLineColumns + offset_; }
    std::size_t length() const { return kDataLineColumns + offset_ + 1; }

private:
    unsigned offset_ = 0; // of the LF from column 48
    std::uint32_t lf_ = 1;
    std::uint32_t upToLf_ = 1;
};

// The lines decoded so far, and the image they gave.
class LineRun {
public:
    LineRun(const char* text, std::size_t size, unsigned char* out, std::size_t room)
        : text_(text), line_(text), end_(text + size), out_(out), image_(out),
          imageEnd_(out + room) {}

    // Whether the next line lies at least kLineReach bytes before the end of the text, and any
    // line's image fits.
    bool hasRoom() const {
        return end_ - line_ >= static_cast<std::ptrdiff_t>(kLineReach) &&
               imageEnd_ - image_ >= static_cast<std::ptrdiff_t>(kMaxLineImage);
    }
    const char* line() const { return line_; }
    const char* end() const { return end_; }
    unsigned char* image() const { return image_; }

    // How many data lines of `length` bytes could follow, each with room as hasRoom() says.
    std::size_t roomForDataLines(std::size_t length) const {
        const std::ptrdiff_t text = end_ - line_ - static_cast<std::ptrdiff_t>(kLineReach);
        const std::ptrdiff_t image =
            imageEnd_ - image_ - static_cast<std::ptrdiff_t>(kMaxLineImage);
        if (text < 0 || image < 0)
            return 0;
        const std::size_t byText = static_cast<std::size_t>(text) / length;
        const std::size_t byImage = static_cast<std::size_t>(image) / kDataLineSize;
        return (byText < byImage ? byText : byImage) + 1;
    }
    // Takes `count` data lines of `length` bytes, whose images are written.
    void advanceDataLines(std::size_t count, std::size_t length) {
        line_ += count * length;
        image_ += count * kDataLineSize;
        lines_ += count;
    }

    // Takes the line that ends at `lf`, whose image of `imageSize` bytes is written.
    void advance(const char* lf, std::size_t imageSize) {
        line_ = lf + 1;
        image_ += imageSize;
        ++lines_;
    }

    DecodedRun result() const {
        return {static_cast<std::size_t>(line_ - text_), lines_,
                static_cast<std::size_t>(image_ - out_)};
    }

private:
    const char* text_;
    const char* line_;
    const char* end_;
    unsigned char* out_;
    unsigned char* image_;
    unsigned char* imageEnd_;
    std::size_t lines_ = 0;
};

} // namespace vorel::detail
