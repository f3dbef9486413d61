#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorel {

// Only this much of a line is ever looked at: sixteen pairs with their separators.
inline constexpr std::size_t kDataLineColumns = 47;

// One line as the reader yields it: at most its first 47 characters, after framing.
struct DumpLine {
    const char* text;     // valid until the next call on the reader
    std::size_t size;     // min(length of the line, 47)
    std::uint64_t number; // from 1
};

// Cuts the dump text into lines, reading the file in large blocks and keeping at most 47
// characters of a line, however long it is.
//
//  - A line ends at LF; a CR directly before that LF belongs to the line end.
//  - A CR not directly followed by LF is dropped: the line goes on after it.
//  - The last line needs no LF; an LF that is the last byte opens no further line.
//  - The end-of-file mark 0x1A where a line would begin ends the input. Inside a line it ends the
//    line's text; the bytes after it are skipped up to and including the next LF, unless a second
//    mark comes first, which ends the input.
class LineReader {
public:
    // Small enough that a block is still in the processor's cache when it is decoded: reading
    // 256 KiB at a time costs less than 1 MiB, and the calls stay few.
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 18;

    explicit LineReader(InputFile& file, std::size_t bufferSize = kDefaultBufferSize);

    // True when no byte is left, or the next line would begin with the end-of-file mark.
    bool atEnd();
    // The next line; call only when atEnd() said false.
    DumpLine readLine();

    // For a caller that frames the common lines itself (see BlockDecoder.h): the bytes read ahead
    // from the start of the next line, valid until the next call on the reader. Call only when
    // atEnd() said false.
    const char* readAhead() const { return buffer_.get() + pos_; }
    std::size_t readAheadSize() const { return end_ - pos_; }
    // Moves past the first `size` bytes of the read-ahead, which hold `lines` whole lines.
    void skipLines(std::size_t size, std::uint64_t lines) {
        pos_ += size;
        lineNumber_ += lines;
    }

private:
    static constexpr char kLf = 0x0A;
    static constexpr char kCr = 0x0D;
    static constexpr char kEndOfFile = 0x1A;

    bool fill();
    bool nextByte(char& c);
    void skipRestOfLine();
    void skipAfterMark();

    InputFile& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool fileDone_ = false;
    bool inputEnded_ = false;
    // The previous line was yielded from its first 47 characters; the rest is still to be skipped.
    bool restPending_ = false;
    std::uint64_t lineNumber_ = 0;
    char kept_[kDataLineColumns];
};

} // namespace vorel
