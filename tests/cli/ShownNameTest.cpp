/*
 * Checks shownName, which makes a file name fit to print inside a one-line message without
 * changing the terminal's state. Control characters become backslash escapes: newline, return and
 * tab by letter, and the others as three octal digits. Valid UTF-8 stays as it is, and each byte
 * that is not part of a valid character is escaped in octal on its own.
 */
#include "cli/ShownName.h"

#include <gtest/gtest.h>

namespace vorel::cli {
namespace {

// The C1 control row shows a well-formed UTF-8 sequence that is still escaped byte by byte, and
// overlong forms and surrogates count as invalid. Backslashes are not doubled, so Windows paths
// read as typed.
TEST(ShownName, KeepsAMessageOnOneLineAndTheTerminalAsItWas) {
    struct Row {
        const char* name;
        std::string in;
        std::string shown;
    } rows[] = {
        {"plain", "board.txt", "board.txt"},
        {"spaces and quotes stay", "my 'dump' \"1\".txt", "my 'dump' \"1\".txt"},
        {"backslash stays (a Windows path)", "C:\\dumps\\a.txt", "C:\\dumps\\a.txt"},
        {"newline", "a\nb.txt", "a\\nb.txt"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"escape sequence", "\x1b[31mred", "\\033[31mred"},
        {"other controls in octal", std::string("a\x01z\x7f", 4), "a\\001z\\177"},
        {"a NUL byte", std::string("a\0b", 3), "a\\000b"},
        {"UTF-8 stays", "d\xc3\xbcmp \xe2\x82\xac \xf0\x9f\x98\x80",
         "d\xc3\xbcmp \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"C1 control CSI in UTF-8",
         "a\xc2\x9b"
         "31m",
         "a\\302\\23331m"},
        {"a byte that is no UTF-8",
         "a\x9b"
         "31m",
         "a\\23331m"},
        {"a cut-off sequence", "a\xe2\x82", "a\\342\\202"},
        {"an overlong slash", "a\xc0\xaf", "a\\300\\257"},
        {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shownName(row.in), row.shown);
    }
}

} // namespace
} // namespace vorel::cli
