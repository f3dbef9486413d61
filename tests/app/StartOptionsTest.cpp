#include "app/StartOptions.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

using Action = StartOptions::Action;
using Names = std::vector<std::string>;

TEST(StartOptions, OptionsAreReadBeforeAnyFileAndOnlyBeforeDoubleDash) {
    struct Row {
        const char* name;
        Names arguments;
        Action action;
        Names files;
        std::string unknown;
    };
    const Row rows[] = {
        {"no arguments", {}, Action::Convert, {}, ""},
        {"files", {"a.txt", "b.txt"}, Action::Convert, {"a.txt", "b.txt"}, ""},
        {"help", {"--help"}, Action::Help, {}, ""},
        {"version", {"--version"}, Action::Version, {}, ""},
        {"help after a file", {"a.txt", "--help"}, Action::Help, {}, ""},
        {"the first option decides", {"--version", "--help"}, Action::Version, {}, ""},
        {"an unknown short option", {"a.txt", "-x"}, Action::UnknownOption, {}, "-x"},
        {"an unknown long option", {"--quiet"}, Action::UnknownOption, {}, "--quiet"},
        {"a value does not make it known", {"--help=yes"}, Action::UnknownOption, {}, "--help=yes"},
        {"the command line's -h is none of ours", {"-h"}, Action::UnknownOption, {}, "-h"},
        {"after --, a dash starts a file name",
         {"--", "-x.txt", "--help"},
         Action::Convert,
         {"-x.txt", "--help"},
         ""},
        {"a second -- is a file", {"--", "--"}, Action::Convert, {"--"}, ""},
        {"a lone dash is a file", {"-"}, Action::Convert, {"-"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const StartOptions options = readStartOptions(row.arguments);
        EXPECT_EQ(options.action, row.action);
        EXPECT_EQ(options.files, row.files);
        EXPECT_EQ(options.unknownOption, row.unknown);
    }
}

// The option is shown as vorel-convert shows names: a control character cannot reach the terminal.
TEST(StartOptions, UnknownOptionMessageEscapesControlCharacters) {
    EXPECT_EQ(unknownOptionMessage("-x"), "Unknown option: -x.");
    EXPECT_EQ(unknownOptionMessage("-\x1b[2J"), "Unknown option: -\\033[2J.");
}

} // namespace
} // namespace vorel
