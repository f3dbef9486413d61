#include "conversion/LineReader.h"

#include <algorithm>
#include <cstring>

namespace vorel {

namespace {

bool allBlank(const char* text, std::size_t size) {
    return std::all_of(text, text + size, isBlankCharacter);
}

} // namespace

LineReader::LineReader(InputFile& file, std::size_t readSize)
    : ownSource_(std::make_unique<SequentialText>(file, readSize)), source_(*ownSource_),
      form_(source_.form()) {}

bool LineReader::fill() {
    if (textDone_)
        return false;
    const std::string_view piece = source_.next();
    ++pieces_;
    before_ += end_;
    piece_ = piece.data();
    pos_ = 0;
    end_ = piece.size();
    if (end_ == 0)
        textDone_ = true;
    return end_ != 0;
}

bool LineReader::nextByte(char& c) {
    if (pos_ == end_ && !fill())
        return false;
    c = piece_[pos_++];
    return true;
}

bool LineReader::nextIs(char c) {
    if (pos_ == end_ && !fill())
        return false;
    return piece_[pos_] == c;
}

LineReader::Step LineReader::frame(char c) {
    switch (c) {
    case kLf:
        return Step::LineEnd;
    case kCr:
        if (nextIs(kLf)) {
            ++pos_;
            return Step::LineEnd;
        }
        return form().crLineEnds ? Step::LineEnd : Step::Dropped;
    case kEndOfFile:
        skipAfterMark();
        return Step::LineEnd;
    default:
        return Step::Text;
    }
}

bool LineReader::atEnd() {
    if (restPending_) {
        restPending_ = false;
        skipRestOfLine();
    }
    if (inputEnded_)
        return true;
    if (before_ + pos_ >= limit_)
        return true;
    if (pos_ == end_ && !fill()) {
        inputEnded_ = true;
        return true;
    }
    if (piece_[pos_] == kEndOfFile)
        inputEnded_ = endedAtMark_ = true;
    return inputEnded_;
}

DumpLine LineReader::readLine() {
    const std::uint64_t number = ++lineNumber_;

    // The common case: the first 47 characters lie in the buffer with no line end, CR or mark
    // among them, so the line is handed out where it stands.
    if (end_ - pos_ >= kDataLineColumns) {
        const char* text = piece_ + pos_;
        if (std::none_of(text, text + kDataLineColumns,
                         [](char c) { return c == kLf || c == kCr || c == kEndOfFile; })) {
            pos_ += kDataLineColumns;
            return longLine(text, number);
        }
    }

    std::size_t size = 0;
    char c;
    while (nextByte(c)) {
        const Step step = frame(c);
        if (step == Step::LineEnd)
            break;
        if (step == Step::Dropped)
            continue;
        kept_[size++] = c;
        if (size == kDataLineColumns)
            return longLine(kept_, number);
    }
    return {kept_, size, number, allBlank(kept_, size)};
}

// The first 47 characters of a line are read. The rest is skipped on the next call, unless they
// are all blank: then the rest decides whether the line is blank, and is read now.
DumpLine LineReader::longLine(const char* text, std::uint64_t number) {
    if (!allBlank(text, kDataLineColumns)) {
        restPending_ = true;
        return {text, kDataLineColumns, number, false};
    }
    if (text != kept_)
        std::memcpy(kept_, text, kDataLineColumns);
    return {kept_, kDataLineColumns, number, skipBlankRest()};
}

// Skips the rest of the line; whether it held nothing but blanks.
bool LineReader::skipBlankRest() {
    char c;
    while (nextByte(c)) {
        const Step step = frame(c);
        if (step == Step::LineEnd)
            return true;
        if (step == Step::Text && !isBlankCharacter(c)) {
            skipRestOfLine();
            return false;
        }
    }
    return true;
}

void LineReader::skipRestOfLine() {
    char c;
    for (;;) {
        // With LF line ends only an LF or a mark can end the line here: a CR is dropped or part
        // of a CR LF. The run of other characters is passed over at once.
        if (!form().crLineEnds) {
            const char* begin = piece_ + pos_;
            std::size_t size = end_ - pos_;
            if (const void* lf = std::memchr(begin, kLf, size))
                size = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
            if (const void* mark = std::memchr(begin, kEndOfFile, size))
                size = static_cast<std::size_t>(static_cast<const char*>(mark) - begin);
            pos_ += size;
        }
        if (!nextByte(c) || frame(c) == Step::LineEnd)
            return;
    }
}

void LineReader::skipAfterMark() {
    char c;
    while (nextByte(c)) {
        if (c == kEndOfFile) {
            inputEnded_ = endedAtMark_ = true;
            return;
        }
        if ((c == kLf || c == kCr) && frame(c) == Step::LineEnd)
            return;
    }
}

} // namespace vorel
