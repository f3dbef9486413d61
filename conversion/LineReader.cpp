#include "conversion/LineReader.h"

#include <cstring>

namespace vorel {

LineReader::LineReader(InputFile& file, std::size_t bufferSize)
    : file_(file), buffer_(new char[bufferSize]), capacity_(bufferSize) {}

bool LineReader::fill() {
    if (fileDone_)
        return false;
    pos_ = 0;
    end_ = file_.read(buffer_.get(), capacity_);
    if (end_ == 0)
        fileDone_ = true;
    return end_ != 0;
}

bool LineReader::nextByte(char& c) {
    if (pos_ == end_ && !fill())
        return false;
    c = buffer_[pos_++];
    return true;
}

bool LineReader::atEnd() {
    if (restPending_) {
        restPending_ = false;
        skipRestOfLine();
    }
    if (inputEnded_)
        return true;
    if (pos_ == end_ && !fill()) {
        inputEnded_ = true;
        return true;
    }
    if (buffer_[pos_] == kEndOfFile)
        inputEnded_ = true;
    return inputEnded_;
}

DumpLine LineReader::readLine() {
    const std::uint64_t number = ++lineNumber_;

    // The common case: the first 47 characters lie in the buffer with no line end, CR or mark
    // among them, so the line is handed out where it stands.
    if (end_ - pos_ >= kDataLineColumns) {
        const char* text = buffer_.get() + pos_;
        bool plain = true;
        for (std::size_t i = 0; i < kDataLineColumns; ++i) {
            const char c = text[i];
            if (c == kLf || c == kCr || c == kEndOfFile) {
                plain = false;
                break;
            }
        }
        if (plain) {
            pos_ += kDataLineColumns;
            restPending_ = true;
            return {text, kDataLineColumns, number};
        }
    }

    std::size_t size = 0;
    char c;
    while (nextByte(c)) {
        if (c == kLf)
            break;
        if (c == kCr) {
            if (pos_ == end_ && !fill())
                break; // a CR as the last byte of the input is dropped
            if (buffer_[pos_] == kLf) {
                ++pos_;
                break;
            }
            continue;
        }
        if (c == kEndOfFile) {
            skipAfterMark();
            break;
        }
        kept_[size++] = c;
        if (size == kDataLineColumns) {
            restPending_ = true;
            break;
        }
    }
    return {kept_, size, number};
}

// Past column 47 nothing of a line matters but where it ends: CRs are dropped or belong to the
// line end either way, so only LF and the end-of-file mark are looked for.
void LineReader::skipRestOfLine() {
    for (;;) {
        if (pos_ == end_ && !fill())
            return;
        const char* begin = buffer_.get() + pos_;
        const std::size_t size = end_ - pos_;
        const void* lf = std::memchr(begin, kLf, size);
        const std::size_t lineSize = lf ? static_cast<const char*>(lf) - begin : size;
        const void* mark = std::memchr(begin, kEndOfFile, lineSize);
        if (mark) {
            pos_ += static_cast<const char*>(mark) - begin + 1;
            skipAfterMark();
            return;
        }
        pos_ += lineSize;
        if (lf) {
            ++pos_;
            return;
        }
    }
}

void LineReader::skipAfterMark() {
    char c;
    while (nextByte(c)) {
        if (c == kLf)
            return;
        if (c == kEndOfFile) {
            inputEnded_ = true;
            return;
        }
    }
}

} // namespace vorel
