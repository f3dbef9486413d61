// Every fast path against the simple one: same image, same bytes written before an error, same
// error, whatever the framing and wherever the reads cut the text.

#include "conversion/DecoderPath.h"
#include "conversion/DumpConverter.h"
#include "conversion/ReadingPlan.h"
#include "conversion/RunDecoder.h"
#include "platform/Error.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TextForms.h"
#include "tests/support/WorkersShown.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorel {
namespace {

struct Outcome {
    std::string written;
    std::string error; // with its code, empty on success

    bool operator==(const Outcome& other) const {
        return written == other.written && error == other.error;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << outcome.written.size() << " bytes, error \"" << outcome.error << '"';
}

Outcome convert(const std::string& text, DecoderPath path, std::size_t perRead,
                std::size_t writerCapacity, const Reading& plan = {}, std::size_t holeBlock = 0) {
    test::MemoryInput input(text, perRead);
    test::MemoryOutput output(holeBlock);
    BufferedWriter writer(output, writerCapacity);
    Outcome outcome;
    try {
        convertDump(input, writer, path, nullptr, plan);
    } catch (const Error& error) {
        outcome.error = std::to_string(error.code()) + " " + error.what();
    }
    outcome.written = output.bytes;
    return outcome;
}

// Best and every path but the simple one.
std::vector<DecoderPath> fastPaths() {
    std::vector<DecoderPath> paths = {DecoderPath::Best};
    for (DecoderPath path : availableDecoderPaths())
        if (path != DecoderPath::Simple)
            paths.push_back(path);
    return paths;
}

// The short reads of the other tables, and reads that hold a few lines, so that the fast paths
// run and stop at every place a line can be cut. The pieces end at multiples of the short read.
std::vector<std::size_t> shortReads() {
    std::vector<std::size_t> sizes(std::begin(test::kShortReads), std::end(test::kShortReads));
    for (std::size_t size : {63, 64, 65, 66, 67, 68, 69, 70, 100, 127, 128, 129, 200, 333, 1000})
        sizes.push_back(size);
    return sizes;
}

// Reads of `readSize` decoded in parallel by two or three workers, whose chunks are one to three
// of them: every line, line end and mark begins a chunk somewhere, and a read that a worker makes
// within its chunk.
Reading parallel(std::size_t readSize) {
    Reading plan;
    plan.way = Reading::Way::Parallel;
    plan.readSize = readSize;
    plan.workers = test::workersShown(readSize, 2 + readSize % 2);
    plan.readsPerChunk = 1 + readSize / 2 % 3;
    return plan;
}

// The same error, and before it a part of the image before the line at fault: a run that fails
// may have written less, never other bytes.
void expectSameOrPartOf(const Outcome& outcome, const Outcome& reference,
                        const Outcome& wholeBefore) {
    ASSERT_EQ(outcome.error, reference.error);
    if (outcome.error.empty())
        ASSERT_EQ(outcome.written, reference.written);
    else
        ASSERT_EQ(outcome.written, wholeBefore.written.substr(0, outcome.written.size()));
}

// Runs every fast path over `text` with every short read and two writer sizes (256 makes the
// writer stop the fast path after each zero block), comparing with the simple path, and into an
// output that holds holes. Then one path reads in parallel, in reads of each short read's size in
// turn from one text to the next, with each path and writer in turn (a thread costs more than a
// conversion of these texts, and the texts are many).
void expectSameAsSimplePath(const std::string& text) {
    static const std::vector<std::size_t> readSizes = shortReads();
    static std::size_t calls = 0;
    ++calls;
    const std::size_t readSize = std::min(readSizes[calls % readSizes.size()], text.size() + 1);
    // A writer of one line's room writes out every line before the one at fault.
    const Outcome wholeBefore = convert(text, DecoderPath::Simple, std::string::npos, 256);
    const std::size_t capacities[] = {256, 1000};
    const std::vector<DecoderPath> paths = fastPaths();
    for (std::size_t capacity : capacities) {
        SCOPED_TRACE("writer capacity " + std::to_string(capacity));
        const Outcome reference = convert(text, DecoderPath::Simple, std::string::npos, capacity);
        for (DecoderPath path : paths) {
            SCOPED_TRACE(decoderPathName(path));
            for (std::size_t perRead : shortReads())
                ASSERT_EQ(convert(text, path, perRead, capacity), reference)
                    << "reads of at most " << perRead;
            // Into an output that holds holes, where runs of zero blocks take a way of their own
            // and the writer flushes at other places: the same error, and before it a part of
            // the image before the line at fault.
            SCOPED_TRACE("with holes");
            expectSameOrPartOf(convert(text, path, readSize, capacity, {}, 64), reference,
                               wholeBefore);
        }
        if (capacity != capacities[calls / 2 % 2])
            continue;
        const DecoderPath path = paths[calls % paths.size()];
        SCOPED_TRACE(std::string(decoderPathName(path)) + " in parallel in reads of " +
                     std::to_string(readSize) + (calls % 3 == 0 ? ", with holes" : ""));
        expectSameOrPartOf(convert(text, path, calls % 5 + 1, capacity, parallel(readSize),
                                   calls % 3 == 0 ? 64 : 0),
                           reference, wholeBefore);
    }
}

const std::string kLine = "00 1F 2e 3D 4c 5B 6a 79 88 97 A6 b5 C4 d3 E2 FF";
const std::string kTail = "  ..........._..";
const std::string kZeroBlockLine = "STE with a tail";

// A text in which every line but the middle one is common, so that a fast path reaches that
// line with its wide reads in the middle of a piece.
std::string surrounded(const std::string& middle) {
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += kLine + kTail + "\r\n" + kZeroBlockLine + "\n";
    text += middle + "\r\n";
    for (int i = 0; i < 3; ++i)
        text += kLine + kTail + "\r\n";
    return text;
}

TEST(DecoderPaths, AgreeOnEveryByteAtEveryColumn) {
    // Bytes that end or cut a line, and bytes that are no hex digit in a pair.
    const char replacements[] = {'\n', '\r', '\x1A', 'g',  'G',    ' ',    '/',
                                 ':',  '@',  '`',    '\0', '\x1D', '\xB0', '\xFF'};
    for (const std::string& line : {kLine + kTail, kZeroBlockLine}) {
        for (std::size_t column = 0; column < line.size(); ++column) {
            for (char replacement : replacements) {
                SCOPED_TRACE(line + ", column " + std::to_string(column + 1) + ", byte " +
                             std::to_string(static_cast<unsigned char>(replacement)));
                std::string changed = line;
                changed[column] = replacement;
                expectSameAsSimplePath(surrounded(changed));
                if (HasFatalFailure())
                    return;
            }
            SCOPED_TRACE("lone CR before column " + std::to_string(column + 1));
            std::string withCr = line;
            withCr.insert(column, 1, '\r');
            expectSameAsSimplePath(surrounded(withCr));
            // A second mark before the line end ends the input, wherever the first one stood.
            SCOPED_TRACE("two marks");
            std::string twoMarks = line + "..";
            twoMarks[column] = twoMarks.back() = '\x1A';
            expectSameAsSimplePath(surrounded(twoMarks));
        }
    }
}

// A hex digit where a separator stands is an error the fast paths must leave to the simple one: the
// digits at the edges of their ranges in every separator column, every digit in the last one.
TEST(DecoderPaths, AgreeOnHexDigitsAsSeparators) {
    for (std::size_t column = 3; column <= 45; column += 3) {
        const std::string digits = column == 45 ? "0123456789ABCDEFabcdef" : "09AFaf";
        for (char digit : digits) {
            SCOPED_TRACE(std::string("column ") + std::to_string(column) + ", " + digit);
            std::string line = kLine + kTail;
            line[column - 1] = digit;
            expectSameAsSimplePath(surrounded(line));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(DecoderPaths, AgreeOnOddLines) {
    const std::string k47 = kLine;
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"blank lines", "\n \t\r\n\r\n"},
        {"short line", kLine.substr(0, 46)},
        {"line of exactly 47", k47},
        {"line end right after column 47", k47 + "\n" + k47 + "\r\n"},
        {"long tail", k47 + std::string(3000, 'x')},
        {"mark past column 47", k47 + "  ..\x1A..\r\n" + k47},
        {"two marks past column 47", k47 + "\x1A.\x1A\n" + k47},
        {"two marks far past column 47", k47 + "  ..........\x1A........\x1A..\r\n" + k47},
        {"mark after a line end", k47 + "\n\x1A" + k47},
        {"STE alone", "STE"},
        {"STE with a mark", "STE\x1A"
                            "\n" +
                                k47},
        {"STE with two marks", "STE \x1A\x1A\n" + k47},
        {"small-letter ste", "ste" + k47.substr(3)},
        {"CR before the LF of STE", "STE\r\r\n"},
        {"ST and another letter", "STA" + k47.substr(3)},
        {"blank line of 50 spaces", std::string(50, ' ')},
        {"blank line far past the reach of a read", std::string(300, '\t')},
        {"47 blanks, then text", std::string(47, ' ') + "  x"},
        {"pairs without separators", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b"},
        {"separators that are letters", "00g01G02z03Z04x05X06-07:08.09_0A|0B/0C\\0D~0E!0F"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + k47},
        {"UTF-16 mark", "\xFF\xFE" + k47},
    };
    for (const auto& [name, middle] : rows) {
        SCOPED_TRACE(name);
        expectSameAsSimplePath(surrounded(middle));
        expectSameAsSimplePath(middle);
        expectSameAsSimplePath(surrounded(middle) + middle);
    }
}

// The same texts in every form a file may have: the fast paths see them after the UTF-8 mark or
// narrowed from UTF-16, or not at all with CR line ends.
TEST(DecoderPaths, AgreeOnEveryForm) {
    const std::string middles[] = {kLine + kTail, kLine.substr(0, 20) + "G" + kLine.substr(21),
                                   kLine.substr(0, 44) + "0" + kLine.substr(45), ""};
    for (const std::string& middle : middles) {
        const std::string text = surrounded(middle);
        const std::string forms[] = {
            "\xEF\xBB\xBF" + text, test::utf16(text, test::ByteOrder::Little),
            test::utf16(text, test::ByteOrder::Big), test::withCrLineEnds(text),
            test::utf16(u"\u0141" + test::widened(text) + u"\u4E2D", test::ByteOrder::Little)};
        for (const std::string& form : forms) {
            SCOPED_TRACE(testing::PrintToString(form.substr(0, 8)) + ", middle " + middle);
            expectSameAsSimplePath(form);
            if (HasFatalFailure())
                return;
        }
    }
}

// The fast paths take a data line to be as long as the last one and check that guess on the bytes
// after column 47: lengths that change, LFs at the last place a check reaches and just past it,
// long lines, each on both sides of a change.
TEST(DecoderPaths, AgreeWhenLineLengthsChange) {
    const std::size_t tails[] = {0, 1, 18, 30, 31, 32, 33, 200};
    for (std::size_t first : tails)
        for (std::size_t second : tails) {
            SCOPED_TRACE("tails " + std::to_string(first) + " then " + std::to_string(second));
            std::string text;
            for (int i = 0; i < 3; ++i)
                text += kLine + std::string(first, '.') + "\n";
            for (int i = 0; i < 3; ++i)
                text += kLine + std::string(second, '.') + "\r\n";
            text += kLine + std::string(first, '.') + "\n" + kZeroBlockLine + "\n";
            expectSameAsSimplePath(text);
            // Two marks in the tail of a line of the guessed length end the input there.
            std::string marks(second, '.');
            if (second >= 2)
                marks.front() = marks.back() = '\x1A';
            expectSameAsSimplePath(text + kLine + marks + "\r\n" + kLine + "\r\n");
            if (HasFatalFailure())
                return;
        }
}

// Random texts built from the pieces a dump is made of, common and odd alike.
std::string randomText(std::mt19937& random) {
    auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    static const char* const kEnds[] = {"\n", "\r\n", "\r\n", "\r", "\x1A\n", "\r\r\n"};
    static const char kOdd[] = {'\r', '\x1A', 'x', ' ', '\n', '5', 'e', '\t'};
    std::string text;
    const std::size_t lines = 1 + pick(40);
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line;
        switch (pick(10)) {
        case 0:
            line = "STE" + std::string(pick(60), '.');
            break;
        case 1:
            line = std::string(pick(4) == 0 ? pick(100) : pick(4), ' ');
            break;
        case 2:
            line = kLine.substr(0, pick(47));
            break;
        default:
            line = kLine + kTail.substr(0, pick(kTail.size() + 1));
        }
        if (pick(8) == 0 && !line.empty())
            line[pick(line.size())] = kOdd[pick(sizeof kOdd)];
        text += line + kEnds[pick(4) == 0 ? pick(std::size(kEnds)) : 1];
    }
    if (pick(3) == 0)
        text.pop_back();
    switch (pick(8)) {
    case 0:
        return "\xEF\xBB\xBF" + text;
    case 1:
        return test::utf16(text, pick(2) == 0 ? test::ByteOrder::Little : test::ByteOrder::Big);
    case 2:
        return test::withCrLineEnds(text);
    default:
        return text;
    }
}

TEST(DecoderPaths, AgreeOnRandomTexts) {
    std::mt19937 random(20240531);
    for (int i = 0; i < 300; ++i) {
        const std::string text = randomText(random);
        SCOPED_TRACE("text " + std::to_string(i) + ": " + testing::PrintToString(text));
        expectSameAsSimplePath(text);
        if (HasFatalFailure())
            return;
    }
}

// Lines of exactly 47 characters (no printable column) are common lines too: every fast path
// takes them in one run, up to the odd line after them. Guards against a check that reads column
// 48, the line end, as part of the line.
TEST(DecoderPaths, FastPathsTakeBareLines) {
    const std::size_t kLines = 200;
    const std::string odd = std::string(80, 'x') + "\n"; // long enough for every wide read
    for (const char* lineEnd : {"\n", "\r\n"}) {
        for (const std::string& line :
             {kLine, std::string("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F")}) {
            std::string text;
            for (std::size_t i = 0; i < kLines; ++i)
                text += line + lineEnd;
            text += odd;
            for (DecoderPath path : fastPaths()) {
                if (path == DecoderPath::Best)
                    continue;
                SCOPED_TRACE(std::string(decoderPathName(path)) + ", " +
                             (lineEnd[0] == '\r' ? "CR LF" : "LF") + ", " + line);
                std::vector<unsigned char> image(kLines * 16 + 1024);
                const detail::DecodedRun run = detail::runDecoderFor(path)(
                    text.data(), text.size(), image.data(), image.size());
                EXPECT_EQ(run.lines, kLines);
                EXPECT_EQ(run.textSize, text.size() - odd.size());
            }
        }
    }
}

} // namespace
} // namespace vorel
