#include "fuzz/ReferenceDecoder.h"

namespace vorel::fuzz {

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kMark = '\x1A';

enum class State {
    LineStart,    // between lines: a mark here ends the input
    InLine,       // collecting the text of a line
    AfterCr,      // a CR was seen; only an LF right after it makes it part of the line end
    SkippingToLf, // a mark cut the line; the rest up to the next LF is dropped
    Ended,
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isBlank(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

} // namespace

std::vector<std::string> referenceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    State state = State::LineStart;
    for (char c : text) {
        if (state == State::Ended)
            break;
        if (state == State::LineStart) {
            if (c == kMark) {
                state = State::Ended;
                continue;
            }
            state = State::InLine;
        }
        if (state == State::SkippingToLf) {
            if (c == kLf)
                state = State::LineStart;
            else if (c == kMark)
                state = State::Ended;
            continue;
        }
        if (state == State::AfterCr) {
            state = State::InLine;
            if (c == kLf) {
                lines.push_back(line);
                line.clear();
                state = State::LineStart;
                continue;
            }
            // The CR is dropped; this byte is read as any byte of the line.
        }
        if (c == kLf) {
            lines.push_back(line);
            line.clear();
            state = State::LineStart;
        } else if (c == kCr) {
            state = State::AfterCr;
        } else if (c == kMark) {
            lines.push_back(line);
            line.clear();
            state = State::SkippingToLf;
        } else {
            line += c;
        }
    }
    // The last line needs no line end; a CR at the very end is dropped.
    if (state == State::InLine || state == State::AfterCr)
        lines.push_back(line);
    return lines;
}

std::string ReferenceImage::message() const {
    switch (error) {
    case Error::None:
        return {};
    case Error::TooShort:
        return "Line " + std::to_string(line) + ": too short for 16 hex pairs";
    case Error::NotHexDigit:
        return "Line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": not a hexadecimal digit";
    }
    return {};
}

ReferenceImage referenceConvert(std::string_view text) {
    ReferenceImage result;
    const std::vector<std::string> lines = referenceLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.compare(0, 3, "STE") == 0) {
            result.image.append(256, '\0');
            continue;
        }
        if (line.size() < 47) {
            if (isBlank(line))
                continue;
            result.error = ReferenceImage::Error::TooShort;
            result.line = n + 1;
            return result;
        }
        std::string bytes;
        for (std::size_t pair = 0; pair < 16; ++pair) {
            const std::size_t column = 3 * pair + 1;
            const int high = hexValue(line[column - 1]);
            const int low = hexValue(line[column]);
            if (high < 0 || low < 0) {
                result.error = ReferenceImage::Error::NotHexDigit;
                result.line = n + 1;
                result.column = high < 0 ? column : column + 1;
                return result;
            }
            bytes += static_cast<char>(high * 16 + low);
        }
        result.image += bytes;
    }
    return result;
}

} // namespace vorel::fuzz
