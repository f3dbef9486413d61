#include "fuzz/ReferenceDecoder.h"

namespace vorel::fuzz {

namespace {

constexpr Character kLf = '\n';
constexpr Character kCr = '\r';
constexpr Character kMark = 0x1A;

enum class State {
    LineStart,     // between lines: a mark here ends the input
    InLine,        // collecting the text of a line
    AfterCr,       // a CR was seen; with an LF right after it, it is part of the line end
    SkippingToEnd, // a mark cut the line; the rest up to the next line end is dropped
    SkippedCr,     // that line end was a CR, which an LF may follow
    Ended,
};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The characters of the file's bytes, by the byte-order mark at its start.
std::u32string characters(std::string_view bytes) {
    std::u32string text;
    const bool little = startsWith(bytes, "\xFF\xFE");
    const bool big = startsWith(bytes, "\xFE\xFF");
    if (little || big) {
        for (std::size_t i = 2; i < bytes.size(); i += 2) {
            if (i + 1 == bytes.size()) {
                text += kIncomplete;
                break;
            }
            const Character first = static_cast<unsigned char>(bytes[i]);
            const Character second = static_cast<unsigned char>(bytes[i + 1]);
            text += little ? first | second << 8 : first << 8 | second;
        }
        return text;
    }
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    for (char c : bytes)
        text += static_cast<unsigned char>(c);
    return text;
}

// CR line ends: the first 65,536 characters hold a CR and no LF.
bool hasCrLineEnds(const std::u32string& text) {
    const std::u32string start = text.substr(0, 65536);
    return start.find(kCr) != start.npos && start.find(kLf) == start.npos;
}

int hexValue(Character c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return -1;
}

bool isBlank(const Line& line) {
    for (Character c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

} // namespace

std::vector<Line> referenceLines(std::string_view bytes) {
    const std::u32string text = characters(bytes);
    const bool crEnds = hasCrLineEnds(text);
    std::vector<Line> lines;
    Line line;
    State state = State::LineStart;
    std::size_t i = 0;
    while (i < text.size() && state != State::Ended) {
        const Character c = text[i];
        switch (state) {
        case State::LineStart:
            if (c == kMark) {
                state = State::Ended;
                break;
            }
            state = State::InLine;
            continue; // the character begins the line
        case State::InLine:
            if (c == kLf) {
                lines.push_back(line);
                line.clear();
                state = State::LineStart;
            } else if (c == kCr) {
                state = State::AfterCr;
            } else if (c == kMark) {
                lines.push_back(line);
                line.clear();
                state = State::SkippingToEnd;
            } else {
                line += c;
            }
            break;
        case State::AfterCr:
            if (c == kLf || crEnds) {
                lines.push_back(line);
                line.clear();
                state = State::LineStart;
                if (c == kLf)
                    break;
            } else {
                state = State::InLine; // the CR is dropped
            }
            continue; // the character after the CR, read anew
        case State::SkippingToEnd:
            if (c == kLf)
                state = State::LineStart;
            else if (c == kCr && crEnds)
                state = State::SkippedCr;
            else if (c == kMark)
                state = State::Ended;
            break;
        case State::SkippedCr:
            state = State::LineStart;
            if (c == kLf)
                break;
            continue;
        case State::Ended:
            break;
        }
        ++i;
    }
    // The last line needs no line end; a CR at the very end is dropped or ends it.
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
    case Error::SeparatorExpected:
        return "Line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": separator expected";
    }
    return {};
}

ReferenceImage referenceConvert(std::string_view text) {
    ReferenceImage result;
    const std::vector<Line> lines = referenceLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        if (line.compare(0, 3, U"STE") == 0) {
            result.image.append(256, '\0');
            continue;
        }
        if (isBlank(line))
            continue;
        const auto fail = [&](ReferenceImage::Error error, std::size_t column) {
            result.error = error;
            result.line = n + 1;
            result.column = column;
            return result;
        };
        if (line.size() < 47)
            return fail(ReferenceImage::Error::TooShort, 0);
        std::string bytes;
        for (std::size_t column = 1; column <= 47; ++column) {
            const bool hex = hexValue(line[column - 1]) >= 0;
            if (column % 3 == 0) {
                if (hex)
                    return fail(ReferenceImage::Error::SeparatorExpected, column);
            } else if (!hex) {
                return fail(ReferenceImage::Error::NotHexDigit, column);
            } else if (column % 3 == 2) {
                bytes +=
                    static_cast<char>(hexValue(line[column - 2]) * 16 + hexValue(line[column - 1]));
            }
        }
        result.image += bytes;
    }
    return result;
}

} // namespace vorel::fuzz
