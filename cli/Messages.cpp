#include "cli/Messages.h"

#include "cli/CommandLine.h"
#include "cli/ShownName.h"

namespace vorel::cli {

std::string errorLine(const Error& error) {
    std::string line = "vorel-convert: ";
    if (!error.path().empty())
        line += shownName(error.path()) + ": ";
    // The message is the program's own text, but a format error quotes no input bytes either way:
    // escaping it too keeps the line one line whatever a layer below puts there.
    return line + shownName(withFullStop(error.what())) + "\n";
}

std::string usageErrorText(std::string_view problem) {
    return "vorel-convert: " + std::string(problem) + "\n" + kUsage + kTryHelp;
}

} // namespace vorel::cli
