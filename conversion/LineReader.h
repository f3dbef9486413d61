#pragma once

#include "conversion/TextInput.h"
#include "conversion/TextSource.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorel {

// Only this much of a line is ever looked at: sixteen pairs with their separators.
inline constexpr std::size_t kDataLineColumns = 47;

// Spaces and tabs: a line of nothing else, however long, is blank.
inline bool isBlankCharacter(char c) {
    return c == ' ' || c == '\t';
}

// One line as the reader yields it: at most its first 47 characters, after framing.
struct DumpLine {
    const char* text;     // valid until the next call on the reader
    std::size_t size;     // min(length of the line, 47)
    std::uint64_t number; // from 1
    bool blank;           // the whole line holds nothing but blanks
};

// Cuts the dump text (its characters as TextInput hands them on) into lines, reading it in large
// pieces and keeping at most 47 characters of a line, however long it is.
//
//  - A line ends at LF. CR LF is one line end.
//  - A CR not directly followed by LF ends the line in a text with CR line ends (TextForm); in any
//    other text it is dropped, and the line goes on after it.
//  - The last line needs no line end; a line end as the last character opens no further line.
//  - The end-of-file mark 0x1A where a line would begin ends the input. Inside a line it ends the
//    line's text; the characters after it are skipped up to and including the next line end,
//    unless a second mark comes first, which ends the input.
class LineReader {
public:
    // Small enough that what one read brings is still in the processor's cache when it is
    // decoded, large enough that the calls stay few.
    static constexpr std::size_t kDefaultReadSize = std::size_t{1} << 18;

    // Reads the start of the file, which settles the text's form.
    explicit LineReader(InputFile& file, std::size_t readSize = kDefaultReadSize);
    // Over the pieces of text that someone else reads; a line may run across any number of
    // them. The lines that begin `lineStartLimit` characters or more into the text are left to
    // whoever reads on from there: atEnd() says true before them. A line that begins before it is
    // read to its end, however far past it that is.
    explicit LineReader(TextSource& source, std::uint64_t lineStartLimit = kNoLimit)
        : source_(source), form_(source.form()), limit_(lineStartLimit) {}

    const TextForm& form() const { return form_; }

    // True when no character is left, or the next line would begin with the end-of-file mark or
    // at the limit.
    bool atEnd();
    // Lines read so far: the number of the last one.
    std::uint64_t linesRead() const { return lineNumber_; }
    // The pieces of text taken from the source so far: a run that goes a read at a time stops
    // at the first line start after one more (DecodeLines.h).
    std::uint64_t piecesTaken() const { return pieces_; }
    // Whether atEnd() has found the end of the input (not merely the limit).
    bool ended() const { return inputEnded_; }
    // Whether an end-of-file mark ended the input (at a line start, or the second in a line).
    bool endedAtMark() const { return endedAtMark_; }
    // The next line; call only when atEnd() said false.
    DumpLine readLine();

    // For a caller that frames the common lines itself (see RunDecoder.h): the characters read
    // ahead from the start of the next line, valid until the next call on the reader. Call only
    // when atEnd() said false.
    const char* readAhead() const { return piece_ + pos_; }
    std::size_t readAheadSize() const { return end_ - pos_; }
    // Moves past the first `size` characters of the read-ahead, which hold `lines` whole lines.
    void skipLines(std::size_t size, std::uint64_t lines) {
        pos_ += size;
        lineNumber_ += lines;
    }

private:
    static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
    static constexpr char kLf = 0x0A;
    static constexpr char kCr = 0x0D;
    static constexpr char kEndOfFile = 0x1A;

    // What a character just read does to its line.
    enum class Step { Text, Dropped, LineEnd };
    Step frame(char c);

    bool fill();
    bool nextByte(char& c);
    bool nextIs(char c);
    DumpLine longLine(const char* text, std::uint64_t number);
    bool skipBlankRest();
    void skipRestOfLine();
    void skipAfterMark();

    std::unique_ptr<TextSource> ownSource_;
    TextSource& source_;
    TextForm form_;
    const char* piece_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t before_ = 0; // characters of the pieces before this one
    std::uint64_t limit_ = kNoLimit;
    bool textDone_ = false;
    bool inputEnded_ = false;
    bool endedAtMark_ = false;
    // The previous line was yielded from its first 47 characters; the rest is still to be skipped.
    bool restPending_ = false;
    std::uint64_t lineNumber_ = 0;
    std::uint64_t pieces_ = 0;
    char kept_[kDataLineColumns];
};

} // namespace vorel
