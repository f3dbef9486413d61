#include "conversion/LineReader.h"

#include "tests/support/MemoryFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel {
namespace {

struct FramingCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

const std::string k47(47, 'x');

std::vector<FramingCase> framingCases() {
    return {
        {"empty input has no lines", "", {}},
        {"mark as first byte has no lines", "\x1A" "ab\n", {}},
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
        {"mark inside a line skips to the next LF", "ab\x1A" "cd\nef\n", {"ab", "ef"}},
        {"second mark before the LF ends the input", "ab\x1A" "c\x1A" "d\nef\n", {"ab"}},
        {"mark as last byte", "ab\x1A", {"ab"}},
        {"mark where a line begins ends the input", "ab\n\x1A" "cd\n", {"ab"}},
        {"mark after a skipped line end", "ab\x1A\n\x1A" "cd", {"ab"}},
        {"CR before a mark is still dropped", "a\r\x1A" "b\nc", {"a", "c"}},
        {"only 47 characters are kept", k47 + "tail\nab", {k47, "ab"}},
        {"lone CR shifts the kept columns", "a\r" + k47 + "\n", {"a" + k47.substr(0, 46)}},
        {"mark past column 47 skips to the LF", k47 + "tt\x1A" "uu\nab", {k47, "ab"}},
        {"two marks past column 47 end the input", k47 + "\x1A\x1A\nab", {k47}},
        {"CR LF right after column 47", k47 + "\r\nab", {k47, "ab"}},
        {"line of exactly 47 without LF", k47, {k47}},
    };
}

std::vector<std::string> readAll(const std::string& input, std::size_t chunk, std::size_t buffer) {
    test::MemoryInput file(input, chunk);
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

TEST(LineReader, FramesLinesWhateverTheBlockSize) {
    for (const FramingCase& row : framingCases()) {
        SCOPED_TRACE(row.name);
        for (std::size_t chunk : test::kChunkSizes) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            EXPECT_EQ(readAll(row.input, chunk, LineReader::kDefaultBufferSize), row.lines);
        }
        // A buffer smaller than a data line takes the slow path throughout.
        EXPECT_EQ(readAll(row.input, std::string::npos, 5), row.lines);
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
