/*
 * Checks that error codes map to their messages, both through messageForCode and through an Error
 * made by Error::fromCode, and that withFullStop adds a full stop only after certain final
 * characters. Codes outside the table read as "I/O error N".
 */
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(Error, MessageTable) {
    struct Row {
        int code;
        const char* message;
    } rows[] = {{2, "File not found"},
                {3, "Invalid filename"},
                {4, "Too many open files"},
                {5, "File access denied"},
                {100, "Read beyond end of file"},
                {101, "Disk full"},
                {106, "Invalid numeric input"},
                {32, "I/O error 32"},
                {123, "Invalid filename"},
                {161, "Invalid filename"},
                {206, "Invalid filename"},
                {124, "I/O error 124"},
                {0, "I/O error 0"},
                {1392, "I/O error 1392"}};
    // Each row is checked twice, since the free lookup and the built Error must agree; fromCode
    // must also keep the code and the path as given.
    for (const Row& row : rows) {
        EXPECT_EQ(messageForCode(row.code), row.message);
        const Error error = Error::fromCode(row.code, "in.txt");
        EXPECT_EQ(error.code(), row.code);
        EXPECT_STREQ(error.what(), row.message);
        EXPECT_EQ(error.path(), "in.txt");
    }
    // A system number that collides with the table still reads as an I/O error.
    EXPECT_STREQ(Error::ioError(5).what(), "I/O error 5");
}

TEST(Error, FullStopIsAddedAfterCharactersAboveTheStop) {
    struct Row {
        const char* message;
        const char* shown;
    } rows[] = {{"File not found", "File not found."},
                {"Disk full.", "Disk full."},
                {"I/O error 32", "I/O error 32."},
                {"", ""},
                {"ends in a bracket)", "ends in a bracket)"},
                {"ends in a comma,", "ends in a comma,"},
                {"ends in a hyphen-", "ends in a hyphen-"},
                {"ends in a slash/", "ends in a slash/."},
                {"ends in \xE9", "ends in \xE9."}};
    // The rows trace the test's name: ')', ',' and '-' sit below '.' in ASCII and get no stop, and
    // a message already ending in '.' gets none either. '/' sits just above '.' and gets one, and
    // so does \xE9, so bytes are compared as unsigned.
    for (const Row& row : rows)
        EXPECT_EQ(withFullStop(row.message), row.shown) << row.message;
}

} // namespace
} // namespace vorel
