#pragma once

#include "platform/Console.h"

#include <optional>
#include <string>
#include <vector>

namespace vorel::cli {

// Said after the help when the program was started by a double click.
extern const char kRunFromConsole[];

// A console program started from Explorer gets a console of its own that closes the moment the
// program ends: double-clicked, vorel-convert would only flash a window. Started so, with no
// argument at all, it shows its help there, says that it is meant to be run from a console, and
// keeps the window open until a key is pressed; the exit status is returned. Anything else (an
// argument, even an empty one, or a console that another program shares, as cmd's, PowerShell's or
// a script's) returns nothing and changes nothing: nobody there would press the key.
std::optional<int> greetDoubleClick(Console& console, const std::vector<std::string>& arguments);

} // namespace vorel::cli
