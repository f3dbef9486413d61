#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorel::cli {

// vorel-convert [OPTION]... INPUT...
struct CommandLine {
    enum class Action { Convert, Help, Version };
    Action action = Action::Convert;
    std::vector<std::string> inputs;   // "-" is the standard input
    std::optional<std::string> output; // -o FILE; "-" is the standard output
    bool quiet = false;
    bool force = false;   // -f: an existing output file is replaced
    bool dump = false;    // -d: each INPUT is an image, written as a dump
    bool crLf = false;    // --crlf: the dump's lines end in CR LF
    bool test = false;    // -t: each INPUT is decoded, and nothing is written
    bool verbose = false; // -v: a line on stderr for each INPUT done
    bool sync = false;    // --sync: a new output is flushed to the disk too
};

// A command line that asks for nothing the program can do; `message` says what is wrong.
struct UsageError {
    std::string message;
};

// Options in the usual GNU forms: -q, -f, -o FILE, -oFILE, bundled short options (-qo FILE),
// --output FILE, --output=FILE; "--" ends them, and "-" alone is an INPUT. -h/--help and
// -V/--version take effect where they stand. Throws UsageError, also for options that do not go
// together: -t with anything that writes (-d, -o, -f, --crlf), --crlf without -d, -q with -v.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];
extern const char kTryHelp[];
extern const char kHelp[];

} // namespace vorel::cli
