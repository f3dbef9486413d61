/*
 * Checks the dump converter against a table of texts, each with the image expected on success and
 * the message expected on failure. Every case runs once for each read size in kShortReads, through
 * a 300-byte BufferedWriter into a memory output, so results cannot depend on where reads cut the
 * text. A second table checks hxdtoint on single pairs. A last test runs one text through every
 * available path and Best, with and without holes, and checks the line counts, the image size and
 * a Job's test of the same text.
 */
#include "conversion/DumpConverter.h"
#include "conversion/Job.h"

#include "conversion/LineDecoder.h"
#include "platform/Error.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TextForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel {
namespace {

// Bytes from hex text; spaces are for the reader of the test.
std::string image(const std::string& hex) {
    // Builds the expected image from readable hex, for example "7F A0" gives digits "7FA0" and
    // then the bytes 0x7F and 0xA0.
    std::string bytes;
    // Spaces are stripped first, so a pair may be written split across a space.
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    // The bound i + 1 < size reads whole pairs only, so an odd last digit is dropped rather than
    // read past the end.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

using test::kLine;
using test::kLineImage;
using test::repeated;
// The image of one STE line: the cases and the counts below expect 256 zero bytes for each.
const std::string kZeroBlock(256, '\0');

struct DecodingCase {
    const char* name;
    std::string input;
    std::string image; // expected when error is empty
    // Compared with what() when the conversion throws. A failing case's image is not checked,
    // since the test then looks only at the message and the code.
    std::string error;
};

// In the window cases, "0\r0" plus 65532 spaces puts the LF at index 3 + 65532 = 65535, and one
// more space puts it at 65536; the names place these at the window's last character and just past
// it. In the CR case with 1366 repeated lines, the CR LF and the later LF each end one more line,
// so 1366 + 2 = 1368 line images follow the zero block.
std::vector<DecodingCase> decodingCases() {
    return {
        {"pairs separated by spaces", kLine + "\n", kLineImage, ""},
        {"any separator", "00-01:02.03Z04\t05 06 07 08 09 0A 0B 0C 0D 0E 0F", kLineImage, ""},
        {"text after column 47 is ignored", kLine + "  ................\r\n", kLineImage, ""},
        {"high values", "7F A0 FF 80 00 00 00 00 00 00 00 00 00 00 00 01",
         image("7FA0FF80000000000000000000000001"), ""},
        {"small letters count like capitals", "ff fe 0a Bc dE 00 00 00 00 00 00 00 00 00 00 00",
         image("FFFE0ABCDE0000000000000000000000"), ""},
        {"letters that are no hex digits as separators",
         "00g01G02z03Z04x05X06-07:08.09_0A|0B/0C\\0D~0E!0F", kLineImage, ""},
        {"pairs without separators", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", "",
         "Line 1, column 3: separator expected"},
        {"xxd -p text", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d\n", "",
         "Line 1, column 3: separator expected"},
        {"hex digit in column 45", kLine.substr(0, 44) + "A" + kLine.substr(45), "",
         "Line 1, column 45: separator expected"},
        {"columns checked left to right: bad pair before bad separator", "0G0" + kLine.substr(3),
         "", "Line 1, column 2: not a hexadecimal digit"},
        {"columns checked left to right: bad separator before bad pair",
         "00 01 02003 0G" + kLine.substr(14), "", "Line 1, column 9: separator expected"},
        {"separator checked only on lines of 47 characters", "0001020304", "",
         "Line 1: too short for 16 hex pairs"},
        {"STE alone is a zero block", "STE", kZeroBlock, ""},
        {"a line beginning with STE is a zero block", "STEP 12 ZZ\r\n" + kLine,
         kZeroBlock + kLineImage, ""},
        // Guards against taking any line that begins with ST for a zero block.
        {"ST and another letter begin a data line", "STA" + kLine.substr(3), "",
         "Line 1, column 1: not a hexadecimal digit"},
        {"lines in order", kLine + "\nSTE\n" + kLine + "\n", kLineImage + kZeroBlock + kLineImage,
         ""},
        {"CR LF and LF give the same image", kLine + "\r\n" + kLine + "\n" + kLine,
         kLineImage + kLineImage + kLineImage, ""},
        {"lone CR in an LF file shifts the pairs after it",
         "0\r0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n", kLineImage, ""},
        {"mark at a line start ends the conversion", "STE\n\x1A" + kLine, kZeroBlock, ""},
        {"empty input gives an empty image", "", "", ""},
        {"blank lines give no bytes", "\n  \t \r\nSTE\n\n", kZeroBlock, ""},
        {"a blank line of 50 spaces gives no bytes",
         kLine + "\n" + std::string(50, ' ') + "\n" + kLine, kLineImage + kLineImage, ""},
        {"a long blank line cut by a mark gives no bytes",
         std::string(60, '\t') +
             "\x1A"
             "junk\n" +
             kLine,
         kLineImage, ""},
        {"47 blanks and more are a data line", std::string(47, ' ') + "  x", "",
         "Line 1, column 1: not a hexadecimal digit"},
        {"small-letter ste is a data line", "ste\n", "", "Line 1: too short for 16 hex pairs"},
        {"STE after a space is a data line", " STE 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E",
         "", "Line 1, column 1: not a hexadecimal digit"},
        {"bad first character of a pair", "STE\n\n" + kLine + "\nG0" + kLine.substr(2), "",
         "Line 4, column 1: not a hexadecimal digit"},
        {"bad second character of a pair", "0G" + kLine.substr(2), "",
         "Line 1, column 2: not a hexadecimal digit"},
        {"bad last pair", kLine.substr(0, 45) + "0x", "",
         "Line 1, column 47: not a hexadecimal digit"},
        {"space inside a pair", "00 01 0  03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "",
         "Line 1, column 8: not a hexadecimal digit"},
        {"line of 46 characters", kLine.substr(0, 46), "", "Line 1: too short for 16 hex pairs"},
        {"short line after good ones", kLine + "\n00 01 02\n", "",
         "Line 2: too short for 16 hex pairs"},
        {"mark inside the pairs cuts the line short", "00 01\x1A" + kLine.substr(5), "",
         "Line 1: too short for 16 hex pairs"},
        {"UTF-8 mark at the start is skipped", "\xEF\xBB\xBF" + kLine + "\nSTE",
         kLineImage + kZeroBlock, ""},
        {"UTF-8 mark at the start of an STE line",
         "\xEF\xBB\xBF"
         "STE",
         kZeroBlock, ""},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", "", ""},
        {"UTF-8 mark not at the start is text", kLine + "\n\xEF\xBB\xBF" + kLine, "",
         "Line 2, column 1: not a hexadecimal digit"},
        {"UTF-8 mark past column 47 is ignored", kLine + " \xEF\xBB\xBF", kLineImage, ""},
        {"UTF-16 little-endian, a non-Latin character past column 47",
         test::utf16(test::widened(kLine) + u"  \u03A9\u00E9\u4E2D\r\nSTE\r\n",
                     test::ByteOrder::Little),
         kLineImage + kZeroBlock, ""},
        {"UTF-16 big-endian, a non-Latin character past column 47",
         test::utf16(test::widened(kLine) + u"  \u03A9\u00E9\u4E2D\nSTE", test::ByteOrder::Big),
         kLineImage + kZeroBlock, ""},
        // U+0141 and U+4130 have a hex digit in one of their bytes.
        {"UTF-16 little-endian, a non-Latin character in a pair column",
         test::utf16(u"STE\n00 01 02 \u0141" + test::widened(kLine.substr(10)),
                     test::ByteOrder::Little),
         kZeroBlock, "Line 2, column 10: not a hexadecimal digit"},
        {"UTF-16 big-endian, a non-Latin character in a pair column",
         test::utf16(u"00 01 02 0\u4130" + test::widened(kLine.substr(11)), test::ByteOrder::Big),
         "", "Line 1, column 11: not a hexadecimal digit"},
        {"UTF-16, a non-Latin character as a separator",
         test::utf16(u"00\u304101" + test::widened(kLine.substr(5)), test::ByteOrder::Little),
         kLineImage, ""},
        {"UTF-16 mark not at the start is text",
         test::utf16(u"\uFEFF" + test::widened(kLine), test::ByteOrder::Little), "",
         "Line 1, column 1: not a hexadecimal digit"},
        {"UTF-16 with CR line ends", test::utf16("STE\r" + kLine + "\r", test::ByteOrder::Big),
         kZeroBlock + kLineImage, ""},
        {"UTF-16 with a lone last byte", test::utf16(kLine + "\n", test::ByteOrder::Little) + "0",
         kLineImage, "Line 2: too short for 16 hex pairs"},
        {"CR line ends, an STE line first", "STE\r" + kLine + "\r" + kLine + "\r",
         kZeroBlock + kLineImage + kLineImage, ""},
        {"CR line ends, a mark in mid-line skips to the next CR",
         kLine +
             "\rSTE\x1A"
             "00 junk\r" +
             kLine,
         kLineImage + kZeroBlock + kLineImage, ""},
        {"CR line ends, a short line", kLine + "\r00 01 02\r" + kLine, kLineImage,
         "Line 2: too short for 16 hex pairs"},
        {"CR line ends, CR LF and a later LF end one line each",
         "STE\r" + repeated(kLine + "\r", 1366) + "\r\n" + kLine + "\n" + kLine,
         kZeroBlock + repeated(kLineImage, 1368), ""},
        {"CR line ends, a blank line of any length", kLine + "\r" + std::string(60, ' ') + "\r",
         kLineImage, ""},
        {"an LF file holding a lone CR keeps it dropped",
         kLine + "\n0\r0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n", kLineImage + kLineImage,
         ""},
        // A lone CR, then the first LF as the last character of the window and just past it.
        {"an LF at the end of the window makes LF line ends",
         "0\r0" + std::string(65532, ' ') + "\n" + kLine, "",
         "Line 1, column 4: not a hexadecimal digit"},
        {"an LF just past the window leaves CR line ends",
         "0\r0" + std::string(65533, ' ') + "\n" + kLine, "", "Line 1: too short for 16 hex pairs"},
        {"an LF file whose first line outruns the window with a lone CR has CR line ends",
         kLine + "\r" + std::string(65536, '.') + "\n" + kLine, kLineImage,
         "Line 2, column 1: not a hexadecimal digit"},
        {"the window counts characters after the UTF-8 mark",
         "\xEF\xBB\xBF"
         "0\r0" +
             std::string(65532, ' ') + "\n" + kLine,
         "", "Line 1, column 4: not a hexadecimal digit"},
        {"the window counts UTF-16 units",
         test::utf16("0\r0" + std::string(65532, ' ') + "\n" + kLine, test::ByteOrder::Big), "",
         "Line 1, column 4: not a hexadecimal digit"},
        {"binary input",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                     16),
         "", "Line 1: too short for 16 hex pairs"},
        {"NUL bytes", std::string(100, '\0'), "", "Line 1, column 1: not a hexadecimal digit"},
    };
}

// Every case is run at every short read size, so a decoder that carries state across reads must
// give the same image and error as one whole read.
TEST(DumpConverter, DecodesLinesAndReportsTheFirstBadOne) {
    for (const DecodingCase& row : decodingCases()) {
        SCOPED_TRACE(row.name);
        for (std::size_t perRead : test::kShortReads) {
            SCOPED_TRACE("reads of at most " + std::to_string(perRead));
            test::MemoryInput input(row.input, perRead);
            test::MemoryOutput output;
            // A capacity of 300 holds one zero block but not two, so the writer flushes inside the
            // longer images.
            BufferedWriter writer(output, 300);
            try {
                // Only the default path is run here; the other paths are compared with the simple
                // one elsewhere.
                convertDump(input, writer);
                EXPECT_EQ(row.error, "");
                EXPECT_EQ(output.bytes, row.image);
            } catch (const Error& error) {
                EXPECT_EQ(error.what(), row.error);
                // Every error in the table is a format error, and each is expected with code 0.
                EXPECT_EQ(error.code(), 0);
            }
        }
    }
}

// hxdtoint gives the value of a two-character pair, or -1 when either character is no hex digit,
// in either case of letters.
TEST(Hxdtoint, GivesThePairValueOrMinusOne) {
    // The -1 rows sit just outside each digit range: '/' before '0', ':' after '9', '@' before
    // 'A', '`' before 'a', 'G' and 'g' after 'F' and 'f', two spaces, and a byte with the high bit
    // set.
    struct Row {
        const char* pair;
        int value;
    } rows[] = {{"00", 0},
                {"7F", 0x7F},
                {"A0", 0xA0},
                {"FF", 0xFF},
                {"ff", 0xFF},
                {"0a", 0x0A},
                {"  ", -1},
                {"0G", -1},
                {"G0", -1},
                {"0g", -1},
                {"/0", -1},
                {"0:", -1},
                {"@0", -1},
                {"0`", -1},
                {"\xC1"
                 "0",
                 -1}};
    // The pair is streamed on failure so the row at fault can be seen.
    for (const Row& row : rows)
        EXPECT_EQ(hxdtoint(row.pair), row.value) << row.pair;
}

} // namespace
} // namespace vorel

namespace vorel {
namespace {

// What a run says it read: the same lines of each kind whichever path decodes them, whether runs of
// zero blocks become holes or not, and with blank lines among them; a Job's test reads the same.
TEST(DumpConverterCounts, CountEachKindOfLine) {
    // A data line of 47 characters with a printable tail after it, as a dump writes it.
    const std::string line = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................";
    // Over i from 0 to 39, STE pairs follow i = 0, 10, 20 and 30, giving 8 lines. Blank lines
    // follow i = 0, 7, 14, 21, 28 and 35, giving 6.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text +=
            line + "\r\n" + (i % 10 == 0 ? "STE\r\nSTE\r\n" : "") + (i % 7 == 0 ? "  \t\n" : "");
    // A last STE without a line end brings the zero blocks to 9, so the image is 40 * 16 + 9 * 256
    // = 2944 bytes.
    text += "STE";
    // Best is added to the available paths, so it is checked like the others even though the table
    // of paths never lists it.
    std::vector<DecoderPath> paths = availableDecoderPaths();
    paths.push_back(DecoderPath::Best);
    for (DecoderPath path : paths) {
        SCOPED_TRACE(decoderPathName(path));
        // A hole block of 64 makes runs of zero blocks go to the output as holes; the counts and
        // output size must not change.
        for (std::size_t holeBlock : {0, 64}) {
            // Reads of 100 cut lines at many places, so each path's counts must hold across read
            // boundaries.
            test::MemoryInput input(text, 100);
            test::MemoryOutput output(holeBlock);
            BufferedWriter writer(output, 1000);
            const DumpCounts counts = convertDump(input, writer, path);
            EXPECT_EQ(counts.dataLines, 40u);
            EXPECT_EQ(counts.zeroBlockLines, 9u);
            EXPECT_EQ(counts.blankLines, 6u);
            // imageBytes must match what reached the output, holes included, and not only the
            // bytes the writer wrote as data.
            EXPECT_EQ(counts.imageBytes, output.bytes.size());
            EXPECT_EQ(counts.imageBytes, 40u * 16 + 9 * 256);
        }
        // The Job runs the same text with the path set in its settings, and its counts must match
        // the direct conversion.
        Settings settings;
        settings.path = path;
        const DumpCounts tested =
            Job(std::make_unique<test::MemoryInput>(text), "board.txt").test(settings).counts;
        // lines() here sums the three kinds: 40 + 9 + 6 = 55.
        EXPECT_EQ(tested.lines(), 55u);
        EXPECT_EQ(tested.imageBytes, 40u * 16 + 9 * 256);
    }
}

} // namespace
} // namespace vorel
