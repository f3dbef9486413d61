#include "conversion/DumpConverter.h"

#include "conversion/LineDecoder.h"
#include "platform/Error.h"
#include "tests/support/MemoryFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel {
namespace {

// Bytes from hex text; spaces are for the reader of the test.
std::string image(const std::string& hex) {
    std::string bytes;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

const std::string kCounting = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
const std::string kCountingImage = image("000102030405060708090A0B0C0D0E0F");
const std::string kZeroBlock(256, '\0');

struct DecodingCase {
    const char* name;
    std::string input;
    std::string image; // expected when error is empty
    std::string error;
};

std::vector<DecodingCase> decodingCases() {
    return {
        {"pairs separated by spaces", kCounting + "\n", kCountingImage, ""},
        {"any separator", "00-01:02.03Z04\t05 06 07 08 09 0A 0B 0C 0D 0E 0F", kCountingImage, ""},
        {"text after column 47 is ignored", kCounting + "  ................\r\n", kCountingImage, ""},
        {"high values", "7F A0 FF 80 00 00 00 00 00 00 00 00 00 00 00 01",
         image("7FA0FF80000000000000000000000001"), ""},
        {"small letters count like capitals", "ff fe 0a Bc dE 00 00 00 00 00 00 00 00 00 00 00",
         image("FFFE0ABCDE0000000000000000000000"), ""},
        {"pairs without separators are read at fixed columns",
         "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF",
         image("0134679ACDF0235689BCEF124578ABDE"), ""},
        {"STE alone is a zero block", "STE", kZeroBlock, ""},
        {"a line beginning with STE is a zero block", "STEP 12 ZZ\r\n" + kCounting,
         kZeroBlock + kCountingImage, ""},
        {"lines in order", kCounting + "\nSTE\n" + kCounting + "\n",
         kCountingImage + kZeroBlock + kCountingImage, ""},
        {"CR LF and LF give the same image", kCounting + "\r\n" + kCounting + "\n" + kCounting,
         kCountingImage + kCountingImage + kCountingImage, ""},
        {"lone CR shifts the pairs after it", "0\r0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
         kCountingImage, ""},
        {"mark at a line start ends the conversion", "STE\n\x1A" + kCounting, kZeroBlock, ""},
        {"empty input gives an empty image", "", "", ""},
        {"blank lines give no bytes", "\n  \t \r\nSTE\n\n", kZeroBlock, ""},
        {"small-letter ste is a data line", "ste\n", "", "Line 1: too short for 16 hex pairs"},
        {"STE after a space is a data line", " STE 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E",
         "", "Line 1, column 1: not a hexadecimal digit"},
        {"bad first character of a pair", "STE\n\n" + kCounting + "\nG0" + kCounting.substr(2), "",
         "Line 4, column 1: not a hexadecimal digit"},
        {"bad second character of a pair", "0G" + kCounting.substr(2), "",
         "Line 1, column 2: not a hexadecimal digit"},
        {"bad last pair", kCounting.substr(0, 45) + "0x", "",
         "Line 1, column 47: not a hexadecimal digit"},
        {"space inside a pair", "00 01 0  03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "",
         "Line 1, column 8: not a hexadecimal digit"},
        {"line of 46 characters", kCounting.substr(0, 46), "",
         "Line 1: too short for 16 hex pairs"},
        {"short line after good ones", kCounting + "\n00 01 02\n", "",
         "Line 2: too short for 16 hex pairs"},
        {"mark inside the pairs cuts the line short", "00 01\x1A" + kCounting.substr(5), "",
         "Line 1: too short for 16 hex pairs"},
        {"binary input", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16), "",
         "Line 1: too short for 16 hex pairs"},
        {"NUL bytes", std::string(100, '\0'), "", "Line 1, column 1: not a hexadecimal digit"},
    };
}

TEST(DumpConverter, DecodesLinesAndReportsTheFirstBadOne) {
    for (const DecodingCase& row : decodingCases()) {
        SCOPED_TRACE(row.name);
        for (std::size_t chunk : test::kChunkSizes) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            test::MemoryInput input(row.input, chunk);
            test::MemoryOutput output;
            BufferedWriter writer(output, 300);
            try {
                convertDump(input, writer);
                EXPECT_EQ(row.error, "");
                EXPECT_EQ(output.bytes, row.image);
            } catch (const Error& error) {
                EXPECT_EQ(error.what(), row.error);
                EXPECT_EQ(error.code(), 0);
            }
        }
    }
}

TEST(Hxdtoint, GivesThePairValueOrMinusOne) {
    struct Row {
        const char* pair;
        int value;
    } rows[] = {{"00", 0},  {"7F", 0x7F}, {"A0", 0xA0}, {"FF", 0xFF}, {"ff", 0xFF}, {"0a", 0x0A},
                {"  ", -1}, {"0G", -1},   {"G0", -1},   {"0g", -1},  {"/0", -1},  {"0:", -1},
                {"@0", -1}, {"0`", -1},   {"\xC1" "0", -1}};
    for (const Row& row : rows)
        EXPECT_EQ(hxdtoint(row.pair), row.value) << row.pair;
}

} // namespace
} // namespace vorel
