/*
 * Checks how LineReader splits raw dump bytes into numbered lines. Each case is read with every
 * size in test::kShortReads and again with a 5-byte buffer, so the result must not depend on where
 * a read cuts. The cases cover LF, CR LF and lone CR; the 0x1A mark, which skips the rest of a
 * line and ends the input when met twice or at a line start; the 47 characters kept from a line;
 * and UTF-8 and UTF-16 byte-order marks. They also cover files whose lines end in CR alone,
 * decided from the first 65,536 characters. Further tests check blank-line detection over a whole
 * line and a line of several MiB.
 */
#include "conversion/LineReader.h"

#include "tests/support/MemoryFiles.h"
#include "tests/support/TextForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel {
namespace {

// One row: the raw bytes fed to the reader and the kept text of each line it should yield, in
// order.
struct FramingCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

// The number of characters a line keeps; anything after column 47 is read past but dropped.
const std::string k47(47, 'x');
// What a UTF-16 unit above 0xFF becomes in a line's kept text.
const std::string kWide(1, kWideCharacter);
const auto kLe = test::ByteOrder::Little;
const auto kBe = test::ByteOrder::Big;

// Worked cases. In "a\r" plus 47 x's, the CR is dropped, leaving "a" and 46 x's. In "a\rb" plus
// 65532 x's plus "\n", the LF is the 65,536th character, inside the window, so lines end at LF and
// the lone CR is dropped, giving "ab" and 45 x's. One more x moves the LF past the window, so CR
// ends lines. UTF-16 units 0x0A0D and 0x1A0A are wide characters, never line ends or marks.
std::vector<FramingCase> framingCases() {
    return {
        {"empty input has no lines", "", {}},
        {"mark as first byte has no lines",
         "\x1A"
         "ab\n",
         {}},
        {"LF ends a line", "ab\ncd\n", {"ab", "cd"}},
        {"last line needs no LF", "ab\ncd", {"ab", "cd"}},
        {"trailing LF opens no line", "ab\n", {"ab"}},
        {"lone LF is one empty line", "\n", {""}},
        {"empty lines between LFs", "\n\nab", {"", "", "ab"}},
        {"CR LF ends a line", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR LF alone is one empty line", "\r\n", {""}},
        {"lone CR is dropped inside a line", "a\rb\nc", {"ab", "c"}},
        {"only the CR before LF belongs to the line end", "a\r\r\nb", {"a", "b"}},
        {"CR as last byte is dropped", "ab\r", {"ab"}},
        {"mark inside a line skips to the next LF",
         "ab\x1A"
         "cd\nef\n",
         {"ab", "ef"}},
        {"second mark before the LF ends the input",
         "ab\x1A"
         "c\x1A"
         "d\nef\n",
         {"ab"}},
        {"mark as last byte", "ab\x1A", {"ab"}},
        {"mark where a line begins ends the input",
         "ab\n\x1A"
         "cd\n",
         {"ab"}},
        {"mark after a skipped line end",
         "ab\x1A\n\x1A"
         "cd",
         {"ab"}},
        {"CR before a mark is still dropped",
         "a\r\x1A"
         "b\nc",
         {"a", "c"}},
        {"only 47 characters are kept", k47 + "tail\nab", {k47, "ab"}},
        {"lone CR shifts the kept columns", "a\r" + k47 + "\n", {"a" + k47.substr(0, 46)}},
        {"mark past column 47 skips to the LF",
         k47 + "tt\x1A"
               "uu\nab",
         {k47, "ab"}},
        {"two marks past column 47 end the input", k47 + "\x1A\x1A\nab", {k47}},
        {"CR LF right after column 47", k47 + "\r\nab", {k47, "ab"}},
        {"line of exactly 47 without LF", k47, {k47}},
        {"CR LF where an LF comes first in the text", "a\nb\r\nc", {"a", "b", "c"}},

        {"UTF-8 mark at the start is skipped",
         "\xEF\xBB\xBF"
         "ab\ncd",
         {"ab", "cd"}},
        {"UTF-8 mark alone leaves no line", "\xEF\xBB\xBF", {}},
        {"UTF-8 mark before a mark",
         "\xEF\xBB\xBF\x1A"
         "ab",
         {}},
        {"UTF-8 mark later is text",
         "ab\n\xEF\xBB\xBF"
         "cd",
         {"ab", "\xEF\xBB\xBF"
                "cd"}},
        {"part of a UTF-8 mark is text",
         "\xEF\xBB"
         "ab",
         {"\xEF\xBB"
          "ab"}},
        {"UTF-16 little-endian", test::utf16("ab\ncd\r\n", kLe), {"ab", "cd"}},
        {"UTF-16 big-endian", test::utf16("ab\ncd\r\n", kBe), {"ab", "cd"}},
        {"UTF-16 mark alone leaves no line", "\xFE\xFF", {}},
        {"UTF-16 units above 0xFF",
         test::utf16(u"\u0141b\u0A0D\u1A0A\n", kLe),
         {kWide + "b" + kWide + kWide}},
        {"UTF-16 units of framing characters",
         test::utf16("a\rb\n\x1A"
                     "c",
                     kBe),
         {"ab"}},
        {"UTF-16 mark later is text", test::utf16(u"a\uFEFF", kLe), {"a" + kWide}},
        {"UTF-16 lone last byte", test::utf16("ab", kLe) + "c", {"ab" + kWide}},
        {"UTF-16 lone last byte after a line end", test::utf16("ab\n", kBe) + "c", {"ab", kWide}},
        {"UTF-16 text keeps 47 units", test::utf16(k47 + "yy\nab", kLe), {k47, "ab"}},

        {"CR line ends", "ab\rcd\r", {"ab", "cd"}},
        {"CR line ends, empty lines", "\r\rab", {"", "", "ab"}},
        {"CR line ends, CR LF past the window is one line end",
         "ab\r" + std::string(65536, 'x') + "\r\ncd\nef",
         {"ab", k47, "cd", "ef"}},
        {"CR line ends, a mark skips to the next CR",
         "ab\x1A"
         "cd\ref\r",
         {"ab", "ef"}},
        {"CR line ends, a mark skips a CR LF",
         "\rab\x1A"
         "cd" +
             std::string(65536, ' ') + "\r\nef",
         {"", "ab", "ef"}},
        {"CR line ends, a second mark ends the input",
         "ab\x1A"
         "c\x1A"
         "d\ref",
         {"ab"}},
        {"CR line ends, a mark where a line begins",
         "ab\r\x1A"
         "cd\r",
         {"ab"}},
        {"CR line ends, past column 47", k47 + "yy\rab\r", {k47, "ab"}},
        {"CR line ends, a mark past column 47",
         k47 + "y\x1A"
               "y\rab",
         {k47, "ab"}},
        {"CR line ends in UTF-16", test::utf16("ab\rcd", kLe), {"ab", "cd"}},
        {"an LF as the last character of the window makes LF line ends",
         "a\rb" + std::string(65532, 'x') + "\nc",
         {"ab" + k47.substr(0, 45), "c"}},
        {"an LF past the window leaves CR line ends",
         "a\rb" + std::string(65533, 'x') + "\nc",
         {"a", "b" + k47.substr(0, 46), "c"}},
        {"the window begins after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\rb" +
             std::string(65532, 'x') + "\nc",
         {"ab" + k47.substr(0, 45), "c"}},
        {"the window counts UTF-16 units",
         test::utf16("a\rb" + std::string(65532, 'x') + "\nc", kBe),
         {"ab" + k47.substr(0, 45), "c"}},
    };
}

// Reads to the end, checking that line numbers run 1, 2, 3 with no gaps. The text is copied at
// once into a string of the line's reported size. atEnd is asked once more after the loop so that
// a reader reporting the end must keep doing so.
std::vector<std::string> readAll(const std::string& input, std::size_t perRead,
                                 std::size_t buffer) {
    test::MemoryInput file(input, perRead);
    LineReader reader(file, buffer);
    std::vector<std::string> lines;
    std::uint64_t expectedNumber = 0;
    while (!reader.atEnd()) {
        const DumpLine line = reader.readLine();
        EXPECT_EQ(line.number, ++expectedNumber);
        lines.emplace_back(line.text, line.size);
    }
    EXPECT_TRUE(reader.atEnd()) << "the end stays the end";
    return lines;
}

TEST(LineReader, FramesLinesWhateverTheReadSize) {
    for (const FramingCase& row : framingCases()) {
        SCOPED_TRACE(row.name);
        // Short reads split CR LF pairs, marks and byte-order marks across reads at every offset,
        // so each case is checked at each cut.
        for (std::size_t perRead : test::kShortReads) {
            SCOPED_TRACE("reads of at most " + std::to_string(perRead));
            EXPECT_EQ(readAll(row.input, perRead, LineReader::kDefaultReadSize), row.lines);
        }
        // A buffer smaller than a data line takes the slow path throughout.
        EXPECT_EQ(readAll(row.input, std::string::npos, 5), row.lines);
    }
}

// Blankness is judged over the whole line, not only its kept columns. Forty-seven spaces then "
// x" is not blank though all it keeps is spaces. Text after a mark, or a dropped CR, does not
// count. Buffers of 5 and 64 bytes force the line to be scanned in pieces.
TEST(LineReader, TellsBlankLinesOfAnyLength) {
    const std::string blanks(47, ' ');
    const struct {
        const char* name;
        std::string input;
        std::vector<bool> blank;
    } rows[] = {
        {"empty and short", "\n \t\nx\n", {true, true, false}},
        {"50 spaces", std::string(50, ' ') + "\n00", {true, false}},
        {"tabs past column 47", blanks + "\t\t\t", {true}},
        {"text past column 47", blanks + "  x\n", {false}},
        {"text far past column 47", blanks + std::string(5000, '\t') + "x\n ", {false, true}},
        {"a mark cuts the line",
         blanks + " \x1A"
                  "x\n",
         {true}},
        {"a dropped CR", blanks + " \r \n", {true}},
        {"with CR line ends", blanks + "  \r" + blanks + "x\r", {true, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (std::size_t perRead : test::kShortReads) {
            SCOPED_TRACE("reads of at most " + std::to_string(perRead));
            for (std::size_t buffer :
                 {std::size_t{5}, std::size_t{64}, LineReader::kDefaultReadSize}) {
                test::MemoryInput file(row.input, perRead);
                LineReader reader(file, buffer);
                std::vector<bool> blank;
                while (!reader.atEnd())
                    blank.push_back(reader.readLine().blank);
                EXPECT_EQ(blank, row.blank) << "buffer " << buffer;
            }
        }
    }
}

TEST(LineReader, KeepsLittleOfAHugeLine) {
    // A line far longer than the buffer: the reader skips it in pieces and keeps 47 characters.
    std::string input = "0" + std::string(3 << 20, 'z') + "\nSTE";
    test::MemoryInput file(input);
    LineReader reader(file, 4096);
    ASSERT_FALSE(reader.atEnd());
    DumpLine first = reader.readLine();
    EXPECT_EQ(std::string(first.text, first.size), "0" + std::string(46, 'z'));
    ASSERT_FALSE(reader.atEnd());
    DumpLine second = reader.readLine();
    EXPECT_EQ(std::string(second.text, second.size), "STE");
    EXPECT_EQ(second.number, 2u);
    EXPECT_TRUE(reader.atEnd());
}

} // namespace
} // namespace vorel
