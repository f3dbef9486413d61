#include "app/StartOptions.h"

#include <gtest/gtest.h>

#include <cctype>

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

// Guards against the terminal's help in a box: its lines wrapped at 80 columns and its option
// columns lined up with spaces came out ragged in the box's proportional font.
TEST(StartOptions, HelpBoxListsEveryOptionWithoutColumnsOrWrappedLines) {
    const std::string box = kConverterHelpBox;
    EXPECT_EQ(box.find("  "), std::string::npos) << "spaces that line up columns";
    for (std::size_t line = box.find('\n'); line != std::string::npos;
         line = box.find('\n', line + 1))
        EXPECT_FALSE(line + 1 < box.size() &&
                     std::islower(static_cast<unsigned char>(box[line + 1])))
            << "a sentence broken at " << box.substr(line + 1, 20);
    // Every option of the terminal's help, each at the start of a line of its own.
    const std::string console = kConverterHelp;
    std::size_t options = 0;
    for (std::size_t at = console.find("\n      --"); at != std::string::npos;
         at = console.find("\n      --", at + 1)) {
        const std::size_t start = at + 7;
        const std::string option = console.substr(start, console.find(' ', start) - start);
        EXPECT_NE(box.find("\n" + option + " "), std::string::npos) << option;
        ++options;
    }
    EXPECT_GT(options, 0u) << "no option read from the terminal's help";
    EXPECT_EQ(box.rfind("Usage: vorel-converter [FILE]...\n", 0), 0u);
}

} // namespace
} // namespace vorel
