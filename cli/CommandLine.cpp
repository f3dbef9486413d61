#include "cli/CommandLine.h"

#include "cli/ShownName.h"

#include <string_view>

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
    "  -q, --quiet        show no progress line\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "      --             end the options: every argument after it is an INPUT\n"
    "\n"
    "INPUT '-' is the standard input; its image goes to the standard output unless\n"
    "-o names a FILE. The image is never written to a terminal.\n"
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
    "with STE stands for 256 zero bytes.\n"
    "\n"
    "Exit status: 0 when every INPUT was converted, 1 when any failed, 2 for a wrong\n"
    "command line.\n";

namespace {

[[noreturn]] void usageError(std::string message) {
    throw UsageError{std::move(message)};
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
        if (argument.compare(0, 2, "--") == 0) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const bool hasValue = equals != std::string::npos;
            if (name == "--output") {
                if (hasValue) {
                    line.output = argument.substr(equals + 1);
                } else if (i + 1 < arguments.size()) {
                    line.output = arguments[++i];
                } else {
                    usageError("option '--output' needs a FILE");
                }
                continue;
            }
            if (name != "--quiet" && name != "--force" && name != "--help" && name != "--version")
                usageError("unknown option '" + shownName(name) + "'");
            if (hasValue)
                usageError("option '" + name + "' takes no value");
            if (name == "--quiet" || name == "--force") {
                (name == "--quiet" ? line.quiet : line.force) = true;
                continue;
            }
            line.action =
                name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            return line;
        }
        // One or more short options, the last of which may take the rest, or the next argument,
        // as its value.
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const char option = argument[at];
            if (option == 'q') {
                line.quiet = true;
            } else if (option == 'f') {
                line.force = true;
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
                break;
            } else {
                usageError("unknown option '-" + shownName(std::string_view(&argument[at], 1)) +
                           "'");
            }
        }
    }
    if (line.inputs.empty())
        usageError("no INPUT given");
    if (line.output && line.inputs.size() > 1)
        usageError("-o goes with a single INPUT, not " + std::to_string(line.inputs.size()));
    return line;
}

} // namespace vorel::cli
