/*
 * Reads the desktop converter's arguments into a StartOptions and supplies the texts for --help,
 * --version and an unknown option. readStartOptions walks the arguments once. Plain arguments, and
 * every argument after "--", collect as files. The first other option sets the action, drops the
 * files collected so far and ends the reading. The help comes in two layouts: one with aligned
 * columns for a console or stream, one for a message box.
 */
#include "app/StartOptions.h"

#include "platform/ShownName.h"
#include "vorel/Version.h"

namespace vorel {

const char kConverterHelp[] =
    "Usage: vorel-converter [FILE]...\n"
    "  or:  vorel-converter --help | --version\n"
    "Convert each memory dump text FILE into the raw byte image it describes, asking\n"
    "for the image's name in a save dialog; without FILE, an open dialog asks for the\n"
    "dump first. A failure is shown in a message box.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         end the options: every argument after it is a FILE\n"
    "\n"
    "Exit status: 0 after a success or a cancel, 1 when any file failed or there is\n"
    "no display, 2 for an unknown option. For scripts: vorel-convert.\n";

// The same for a message box, whose font is proportional: no columns lined up with spaces, and
// each paragraph one line, which the box wraps to its own width.
const char kConverterHelpBox[] =
    "Usage: vorel-converter [FILE]...\n"
    "Or: vorel-converter --help | --version\n"
    "\n"
    "Convert each memory dump text FILE into the raw byte image it describes, asking for the "
    "image's name in a save dialog; without FILE, an open dialog asks for the dump first. A "
    "failure is shown in a message box.\n"
    "\n"
    "Options:\n"
    "--help \u2013 show this help and exit\n"
    "--version \u2013 show the version and exit\n"
    "-- \u2013 end the options: every argument after it is a FILE\n"
    "\n"
    "Exit status: 0 after a success or a cancel, 1 when any file failed or there is no display, 2 "
    "for an unknown option. For scripts: vorel-convert.";

std::string converterVersion() {
    // The trailing newline ends the line when the text goes to a console or stream.
    return std::string("vorel-converter ") + VOREL_PRODUCT_VERSION_TEXT + "\n";
}

std::string unknownOptionMessage(const std::string& option) {
    // shownName escapes control characters, so an option that holds them still fits on one
    // readable line.
    return "Unknown option: " + shownName(option) + ".";
}

StartOptions readStartOptions(const std::vector<std::string>& arguments) {
    StartOptions options;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // An empty argument or a lone "-" is shorter than two characters, so it counts as a file,
        // as does "-x" once "--" has been seen.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else {
            // The first option decides; the files around it are not converted.
            options.files.clear();
            if (argument == "--help") {
                options.action = StartOptions::Action::Help;
            } else if (argument == "--version") {
                options.action = StartOptions::Action::Version;
            } else {
                options.action = StartOptions::Action::UnknownOption;
                options.unknownOption = argument;
            }
            // Later arguments are never read: "--help a.txt --bogus" gives Help with no files and
            // no unknown option.
            return options;
        }
    }
    return options;
}

} // namespace vorel
