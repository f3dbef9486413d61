/*
 * Checks parseCommandLine against tables of argument lists. Each row names a case, gives the
 * arguments without the program name, and states either the CommandLine fields expected or the
 * exact UsageError message. The first three tables cover the forms that are accepted: short
 * options separate, attached or bundled, long options with a space or an equals sign, the --
 * terminator, and the flag each option sets. The last table covers the lists that are rejected.
 * Every loop wraps its checks in SCOPED_TRACE so a failing row is named in the report.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

namespace vorel::cli {
namespace {

using Args = std::vector<std::string>;
using Action = CommandLine::Action;

// Rows show how -o finds its FILE: it takes the next argument when o ends its word (-o x.bin, -qo
// x.bin), and otherwise the rest of the word (-ox.bin). An empty value after --output= is kept as
// an empty name. A lone - is an ordinary INPUT or FILE, and options may come after inputs.
TEST(CommandLine, ReadsEveryFormOfTheOptions) {
    struct Row {
        const char* name;
        Args arguments;
        Action action;
        Args inputs;
        std::optional<std::string> output;
        bool quiet;
    } rows[] = {
        {"one input", {"a.txt"}, Action::Convert, {"a.txt"}, {}, false},
        {"several inputs", {"a.txt", "b.txt"}, Action::Convert, {"a.txt", "b.txt"}, {}, false},
        {"-o FILE", {"-o", "x.bin", "a.txt"}, Action::Convert, {"a.txt"}, "x.bin", false},
        {"-oFILE", {"-ox.bin", "a.txt"}, Action::Convert, {"a.txt"}, "x.bin", false},
        {"--output FILE",
         {"a.txt", "--output", "x.bin"},
         Action::Convert,
         {"a.txt"},
         "x.bin",
         false},
        {"--output=FILE", {"--output=x.bin", "a.txt"}, Action::Convert, {"a.txt"}, "x.bin", false},
        {"--output= is an empty name",
         {"--output=", "a.txt"},
         Action::Convert,
         {"a.txt"},
         "",
         false},
        {"bundled -qo FILE", {"-qo", "x.bin", "a.txt"}, Action::Convert, {"a.txt"}, "x.bin", true},
        {"-q", {"-q", "a.txt"}, Action::Convert, {"a.txt"}, {}, true},
        {"--quiet", {"a.txt", "--quiet"}, Action::Convert, {"a.txt"}, {}, true},
        {"- is an input", {"-"}, Action::Convert, {"-"}, {}, false},
        {"-o - is the standard output",
         {"-o", "-", "a.txt"},
         Action::Convert,
         {"a.txt"},
         "-",
         false},
        {"-- ends the options",
         {"--", "-q", "--help"},
         Action::Convert,
         {"-q", "--help"},
         {},
         false},
        {"the last -o counts", {"-o", "x", "-o", "y", "a"}, Action::Convert, {"a"}, "y", false},
        {"-h", {"-h"}, Action::Help, {}, {}, false},
        {"--help before a wrong option", {"--help", "--frobnicate"}, Action::Help, {}, {}, false},
        {"-V", {"a.txt", "-V"}, Action::Version, {"a.txt"}, {}, false},
        {"--version", {"--version"}, Action::Version, {}, {}, false},
    };
    // The Help and Version rows show these actions win over the rest: --help ends as Help even
    // with an unknown option after it, and -V still keeps the inputs read before it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row parses afresh, and all four fields are checked on every row, so a row also
        // proves that options it lacks leave quiet false and output empty.
        const CommandLine line = parseCommandLine(row.arguments);
        EXPECT_EQ(line.action, row.action);
        EXPECT_EQ(line.inputs, row.inputs);
        EXPECT_EQ(line.output, row.output);
        EXPECT_EQ(line.quiet, row.quiet);
    }
}

// -f may be bundled with other letters. In -qfo the o comes last and takes the next argument; in
// -of the o comes first and takes the rest of the word, f, as its FILE, so force stays false.
// After -- a -f is an input and sets nothing.
TEST(CommandLine, ReplacesOnlyWhenForced) {
    struct Row {
        const char* name;
        Args arguments;
        bool force;
        std::optional<std::string> output;
    } rows[] = {
        {"without -f", {"a.txt"}, false, {}},
        {"-f", {"-f", "a.txt"}, true, {}},
        {"--force", {"a.txt", "--force"}, true, {}},
        {"bundled -qfo FILE", {"-qfo", "x.bin", "a.txt"}, true, "x.bin"},
        {"-o takes f as its FILE", {"-of", "a.txt"}, false, "f"},
        {"-f after -- is an INPUT", {"a.txt", "--", "-f"}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandLine line = parseCommandLine(row.arguments);
        EXPECT_EQ(line.force, row.force);
        EXPECT_EQ(line.output, row.output);
    }
}

// The rows check that -d, -t, --crlf and -v, long or short, alone or bundled as in -dvo, each set
// their own field and no other.
TEST(CommandLine, ReadsTheDirectionAndTheVerboseLine) {
    struct Row {
        const char* name;
        Args arguments;
        bool dump, crLf, test, verbose;
    } rows[] = {
        {"-d", {"-d", "fw.bin"}, true, false, false, false},
        {"--dump --crlf", {"--dump", "fw.bin", "--crlf"}, true, true, false, false},
        {"bundled -dvo FILE", {"-dvo", "x.txt", "fw.bin"}, true, false, false, true},
        {"-t", {"-t", "a.txt", "b.txt"}, false, false, true, false},
        {"--test --verbose", {"--test", "--verbose", "a.txt"}, false, false, true, true},
        {"-tv", {"-tv", "a.txt"}, false, false, true, true},
        {"-v alone", {"a.txt", "-v"}, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandLine line = parseCommandLine(row.arguments);
        EXPECT_EQ(line.dump, row.dump);
        EXPECT_EQ(line.crLf, row.crLf);
        EXPECT_EQ(line.test, row.test);
        EXPECT_EQ(line.verbose, row.verbose);
    }
}

// Each row is rejected with one exact message, and the rows show the order of the checks. A value
// on a flag (--crlf=yes) is reported before the rule that --crlf needs -d. An unknown letter is
// found inside a bundle (-qx). A long name is matched whole up to any '=', with no prefix matching
// (--out=x). An option's bytes are shown escaped as ShownNameTest checks. Combination messages
// name -t, -q and -v in their short form even when the long form was given.
TEST(CommandLine, SaysWhatIsWrongWithAWrongOne) {
    struct Row {
        Args arguments;
        const char* problem;
    } rows[] = {
        {{}, "no INPUT given"},
        {{"-q"}, "no INPUT given"},
        {{"-x", "a.txt"}, "unknown option '-x'"},
        {{"-qx", "a.txt"}, "unknown option '-x'"},
        {{"--frobnicate", "a.txt"}, "unknown option '--frobnicate'"},
        {{"--out=x", "a.txt"}, "unknown option '--out'"},
        {{"--\x1b[31m", "a.txt"}, "unknown option '--\\033[31m'"},
        {{"a.txt", "-o"}, "option '-o' needs a FILE"},
        {{"a.txt", "--output"}, "option '--output' needs a FILE"},
        {{"--quiet=yes", "a.txt"}, "option '--quiet' takes no value"},
        {{"--force=yes", "a.txt"}, "option '--force' takes no value"},
        {{"--help=me"}, "option '--help' takes no value"},
        {{"-o", "x.bin", "a.txt", "b.txt"}, "-o goes with a single INPUT, not 2"},
        {{"-t", "-d", "a.txt"}, "-t and -d do not go together"},
        {{"-t", "-o", "x.bin", "a.txt"}, "-t and -o do not go together"},
        {{"-tf", "a.txt"}, "-t and -f do not go together"},
        {{"--test", "--crlf", "a.txt"}, "-t and --crlf do not go together"},
        {{"--crlf", "a.txt"}, "--crlf goes only with -d"},
        {{"--crlf=yes", "-d", "a.txt"}, "option '--crlf' takes no value"},
        {{"-q", "--verbose", "a.txt"}, "-q and -v do not go together"},
    };
    // Only UsageError is caught: a parse that returns normally adds a failure, and an exception of
    // any other type escapes and fails the test.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.problem);
        try {
            parseCommandLine(row.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message, row.problem);
        }
    }
}

} // namespace
} // namespace vorel::cli
