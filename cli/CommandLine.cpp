/*
 * Parses the arguments of vorel-convert into a CommandLine and holds its usage, hint and help
 * texts. parseCommandLine reads left to right. Non-options and everything after "--" become
 * inputs, long options match by name with an optional "=value", and short options may be bundled
 * in one argument. Switches are rows in a table of member pointers, so one loop sets any of them.
 * --help, --version, -h and -V return at once, before the input and combination checks. Every
 * other mistake throws UsageError. The input count and the pairs of options are checked only after
 * the whole line is read.
 */
#include "cli/CommandLine.h"

#include "cli/ShownName.h"

#include <string_view>
#include <utility>

namespace vorel::cli {

const char kUsage[] = "Usage: vorel-convert [OPTION]... INPUT...\n";
const char kTryHelp[] = "Try 'vorel-convert --help'.\n";

// The manual page (vorel-convert.1) says the same; change both together.
const char kHelp[] =
    "Convert each memory dump text INPUT into the raw byte image it describes,\n"
    "written beside INPUT under its name with the extension .bin (board.txt gives\n"
    "board.bin).\n"
    "\n"
    "  -o, --output=FILE  write the image to FILE instead; only with a single INPUT.\n"
    "                     FILE '-' is the standard output\n"
    "  -f, --force        replace an output file that exists already\n"
    "  -d, --dump         the other way: write each INPUT, an image, as a dump text\n"
    "                     beside it under its name with .txt (fw.bin gives fw.txt)\n"
    "      --crlf         with -d, end the dump's lines in CR LF, as on Windows\n"
    "  -t, --test         read and check each dump INPUT in full; write nothing\n"
    "  -v, --verbose      after each INPUT, say on stderr the lines it held (data,\n"
    "                     STE, blank), the image's size and the time taken\n"
    "  -q, --quiet        show no progress line\n"
    "      --sync         flush a new output to the disk as well (replaced ones are)\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "      --             end the options: every argument after it is an INPUT\n"
    "\n"
    "INPUT '-' is the standard input; its image goes to the standard output unless\n"
    "-o names a FILE. The image is never written to a terminal; a dump may be.\n"
    "\n"
    "An output file that exists already is kept, and that INPUT fails, unless -f is\n"
    "given; with -f it is replaced, and only once its whole image is written. A\n"
    "device, a FIFO or the standard output is written straight to. Several INPUTs\n"
    "are converted in turn; an output that an earlier INPUT of the same run wrote,\n"
    "or that is another INPUT, is not replaced, even with -f. When the standard\n"
    "error is a terminal, a conversion that takes longer than a second shows its\n"
    "progress there.\n"
    "\n"
    "The dump text has sixteen hex pairs a line at fixed columns; a line beginning\n"
    "with STE stands for 256 zero bytes. -d writes 16 bytes a line, STE wherever\n"
    "the next 256 bytes are all zero; an image whose length is no multiple of 16\n"
    "has no dump. The round trip: 'vorel-convert -d fw.bin' writes fw.txt; edit it\n"
    "in any text editor, and 'vorel-convert -f fw.txt' writes fw.bin anew.\n"
    "\n"
    "Exit status: 0 when every INPUT was converted (with -t: is sound), 1 when any\n"
    "failed, 2 for a wrong command line. -t goes with none of -d, -o, -f, --sync\n"
    "and --crlf.\n";

namespace {

// Throwing means the caller goes no further, and [[noreturn]] lets callers omit a return after the
// call.
[[noreturn]] void usageError(std::string message) {
    throw UsageError{std::move(message)};
}

// The options that take no value and only switch something on.
struct Flag {
    // Zero marks a switch with only a long name, and flagOfLetter skips such rows, so no
    // character, a zero byte included, selects them.
    char letter; // 0: none
    const char* name;
    // A pointer to a bool member, set through line.*member, so that adding a switch needs only a
    // new row.
    bool CommandLine::*member;
};
constexpr Flag kFlags[] = {
    {'q', "--quiet", &CommandLine::quiet}, {'f', "--force", &CommandLine::force},
    {'d', "--dump", &CommandLine::dump},   {0, "--crlf", &CommandLine::crLf},
    {'t', "--test", &CommandLine::test},   {'v', "--verbose", &CommandLine::verbose},
    {0, "--sync", &CommandLine::sync}};

const Flag* flagNamed(std::string_view name) {
    for (const Flag& flag : kFlags)
        if (name == flag.name)
            return &flag;
    return nullptr;
}

const Flag* flagOfLetter(char letter) {
    for (const Flag& flag : kFlags)
        if (flag.letter != 0 && letter == flag.letter)
            return &flag;
    return nullptr;
}

// Options that ask for two things the program cannot do at once. -t writes nothing, so nothing
// that says how or where to write goes with it.
void checkTogether(const CommandLine& line) {
    // Each pair says whether a writing option was given and names it. The first one found with -t
    // is the one reported, so "-t -f -d" complains about -d.
    const std::pair<bool, const char*> writing[] = {{line.dump, "-d"},
                                                    {line.output.has_value(), "-o"},
                                                    {line.force, "-f"},
                                                    {line.crLf, "--crlf"},
                                                    {line.sync, "--sync"}};
    for (const auto& [given, name] : writing)
        if (line.test && given)
            usageError(std::string("-t and ") + name + " do not go together");
    if (line.crLf && !line.dump)
        usageError("--crlf goes only with -d");
    if (line.quiet && line.verbose)
        usageError("-q and -v do not go together");
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Any argument that begins with "--" and is longer than "--" itself is a long option.
        if (argument.compare(0, 2, "--") == 0) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const bool hasValue = equals != std::string::npos;
            if (name == "--output") {
                if (hasValue) {
                    // "--output=" with nothing after the sign sets an empty output name.
                    line.output = argument.substr(equals + 1);
                } else if (i + 1 < arguments.size()) {
                    // The next argument is the value even if it begins with "-": "--output -q"
                    // writes to a file named "-q", and "--output -" names the standard output.
                    line.output = arguments[++i];
                } else {
                    usageError("option '--output' needs a FILE");
                }
                continue;
            }
            const Flag* flag = flagNamed(name);
            // Unknown names are refused before any value is looked at, so "--bogus=1" reports the
            // unknown option, not the value.
            if (!flag && name != "--help" && name != "--version")
                usageError("unknown option '" + shownName(name) + "'");
            // Refuses "--quiet=yes" and "--help=x" alike.
            if (hasValue)
                usageError("option '" + name + "' takes no value");
            if (flag) {
                line.*flag->member = true;
                continue;
            }
            // Returns before the input check, so "--help" alone succeeds without any INPUT.
            line.action =
                name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            return line;
        }
        // One or more short options, the last of which may take the rest, or the next argument,
        // as its value.
        for (std::size_t at = 1; at < argument.size(); ++at) {
            // For example, "-qfo out.bin" sets quiet and force, and -o takes the next argument.
            // "-qfoout.bin" gives the same result, with the value taken from the rest of the same
            // argument.
            const char option = argument[at];
            if (const Flag* flag = flagOfLetter(option)) {
                line.*flag->member = true;
            } else if (option == 'h' || option == 'V') {
                line.action =
                    option == 'h' ? CommandLine::Action::Help : CommandLine::Action::Version;
                return line;
            } else if (option == 'o') {
                if (at + 1 < argument.size())
                    line.output = argument.substr(at + 1);
                else if (i + 1 < arguments.size())
                    line.output = arguments[++i];
                else
                    usageError("option '-o' needs a FILE");
                // The rest of the argument was the value, or there was none left, so the bundle
                // ends here.
                break;
            } else {
                // Reports only the one letter, escaped through shownName.
                usageError("unknown option '-" + shownName(std::string_view(&argument[at], 1)) +
                           "'");
            }
        }
    }
    // Reached only by a conversion run, so "-q" alone fails here.
    if (line.inputs.empty())
        usageError("no INPUT given");
    // "-o x a b" gives "-o goes with a single INPUT, not 2".
    if (line.output && line.inputs.size() > 1)
        usageError("-o goes with a single INPUT, not " + std::to_string(line.inputs.size()));
    // Runs after the whole line is read, so "-d -t" and "-t -d" give the same message.
    checkTogether(line);
    return line;
}

} // namespace vorel::cli
