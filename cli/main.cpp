// vorel-convert: the conversion of the desktop program for scripts and batch work, in the shape
// of the usual compressors: each INPUT gives an image beside it, "-" is a standard stream; -d goes
// the other way, -t only tests.

#include "cli/CommandLine.h"
#include "cli/Conversions.h"
#include "cli/DoubleClick.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/StandardStreams.h"
#include "platform/Console.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "vorel/Version.h"

#include <cstdlib>

namespace {

// VOREL_DECODER=NAME picks a decoder path by its name (DecoderPath.h) for comparing them
// (bench/compare.sh); all give the same image, so it is no option of the program. A name this
// processor lacks is refused with the names it has, which is how the command line's tests learn
// them.
bool decoderFromEnvironment(vorel::DecoderPath& path) {
    const char* name = std::getenv("VOREL_DECODER");
    if (!name || !*name)
        return true;
    return vorel::decoderPathFromName(name, path) && vorel::isDecoderPathAvailable(path);
}

// VOREL_READING=sequential|parallel picks how a dump file is read, for the same comparisons; an
// input that does not allow the way asked for is read sequentially.
bool readingFromEnvironment(vorel::Reading& reading) {
    const char* name = std::getenv("VOREL_READING");
    return !name || !*name || vorel::readingWayFromName(name, reading.way);
}

// The help or the version on stdout; a failure to write it is reported like any other.
int print(vorel::Console& console, const std::string& text) {
    try {
        console.write(vorel::Console::Stream::Output, text);
        return 0;
    } catch (const vorel::Error& error) {
        try {
            console.write(vorel::Console::Stream::Error, vorel::cli::errorLine(error));
        } catch (const vorel::Error&) {
        }
        return 1;
    }
}

void report(vorel::Console& console, const std::string& line) {
    try {
        console.write(vorel::Console::Stream::Error, line);
    } catch (const vorel::Error&) {
    }
}

int usageError(vorel::Console& console, const std::string& problem) {
    try {
        console.write(vorel::Console::Stream::Error, vorel::cli::usageErrorText(problem));
    } catch (const vorel::Error&) {
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using vorel::cli::CommandLine;
    const std::unique_ptr<vorel::Console> console = vorel::makeNativeConsole();
    CommandLine line;
    try {
        const std::vector<std::string> arguments = console->arguments(argc, argv);
        if (const std::optional<int> status = vorel::cli::greetDoubleClick(*console, arguments))
            return *status;
        line = vorel::cli::parseCommandLine(arguments);
    } catch (const vorel::cli::UsageError& error) {
        return usageError(*console, error.message);
    } catch (const vorel::Error& error) {
        // An argument the system gave that is no text (Windows: an unpaired surrogate).
        try {
            console->write(vorel::Console::Stream::Error, vorel::cli::errorLine(error));
        } catch (const vorel::Error&) {
        }
        return 1;
    }
    if (line.action == CommandLine::Action::Help)
        return print(*console, std::string(vorel::cli::kUsage) + vorel::cli::kHelp);
    if (line.action == CommandLine::Action::Version)
        return print(*console, std::string("vorel-convert ") + VOREL_PRODUCT_VERSION_TEXT + "\n");

    vorel::cli::Task task;
    if (!decoderFromEnvironment(task.settings.path)) {
        std::string names = vorel::decoderPathName(vorel::DecoderPath::Best);
        for (vorel::DecoderPath path : vorel::availableDecoderPaths())
            names += std::string(" ") + vorel::decoderPathName(path);
        return usageError(*console,
                          "VOREL_DECODER names no decoder of this processor (" + names + ")");
    }
    if (!readingFromEnvironment(task.settings.reading))
        return usageError(*console, "VOREL_READING names no way of reading");

    task.direction = line.dump   ? vorel::cli::Direction::ToDump
                     : line.test ? vorel::cli::Direction::Test
                                 : vorel::cli::Direction::ToImage;
    task.settings.lineEnding = line.crLf ? vorel::LineEnding::CrLf : vorel::LineEnding::Lf;
    task.force = line.force;
    task.verbose = line.verbose;
    // A dump is text, which a terminal may show; an image is not.
    const std::unique_ptr<vorel::FileSystem> native = vorel::makeNativeFileSystem(
        line.dump ? vorel::OutputContent::Text : vorel::OutputContent::Image,
        line.sync ? vorel::Flush::Always : vorel::Flush::BeforeReplacing);
    vorel::cli::StandardStreams files(*native);
    const std::vector<vorel::cli::Input> inputs = vorel::cli::expandInputs(files, line.inputs);
    // A pattern that matched several files is several INPUTs, as a shell's expansion would be.
    if (line.output && inputs.size() > 1)
        return usageError(*console,
                          "-o goes with a single INPUT, not " + std::to_string(inputs.size()));
    std::vector<std::string> names;
    for (const vorel::cli::Input& input : inputs)
        if (!input.failure)
            names.push_back(input.name);
    // A dump on the terminal would be broken up by a progress line on the same screen.
    const bool dumpOnTerminal = line.dump && console->isTerminal(vorel::Console::Stream::Output);
    task.showProgress =
        !line.quiet && !dumpOnTerminal && console->isTerminal(vorel::Console::Stream::Error);
    vorel::cli::Conversions conversions(*console, files, names, task);
    int status = 0;
    for (const vorel::cli::Input& input : inputs) {
        if (input.failure) {
            report(*console, vorel::cli::errorLine(*input.failure));
            status = 1;
        } else if (!conversions.convert(input.name, line.output)) {
            status = 1;
        }
    }
    return status;
}
