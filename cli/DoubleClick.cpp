#include "cli/DoubleClick.h"

#include "cli/CommandLine.h"
#include "cli/Messages.h"
#include "platform/Error.h"

namespace vorel::cli {

const char kRunFromConsole[] =
    "\n"
    "vorel-convert is a command-line program: run it from a console or PowerShell.\n"
    "Press any key to close this window.\n";

std::optional<int> greetDoubleClick(Console& console, const std::vector<std::string>& arguments) {
    if (!arguments.empty() || !console.ownsItsConsole())
        return std::nullopt;
    try {
        console.write(Console::Stream::Output, std::string(kUsage) + kHelp + kRunFromConsole);
    } catch (const Error& error) {
        // Nothing to read on a console that takes no text: no reason to keep it open.
        try {
            console.write(Console::Stream::Error, errorLine(error));
        } catch (const Error&) {
        }
        return 1;
    }
    console.waitForKey();
    return 0;
}

} // namespace vorel::cli
