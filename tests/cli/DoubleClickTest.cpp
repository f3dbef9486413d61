/*
 * Checks greetDoubleClick, which looks at the arguments and the console to tell whether the
 * program was started with no arguments in a console of its own. Only in that case does it write
 * the usage, help and run-from-console text to standard output, wait for a key and return status
 * 0; in every other row it writes nothing and returns no status. RecordingConsole stands in for
 * the platform console and logs each write and each wait in order, so a test can compare the whole
 * sequence at once.
 */
#include "cli/DoubleClick.h"
#include "cli/CommandLine.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorel::cli {
namespace {

// A console that answers whether it is the program's own, and records what is written to it and
// when a key is waited for, in order.
class RecordingConsole : public Console {
public:
    // ownConsole sets what ownsItsConsole answers; outputFails makes every write to standard
    // output throw an I/O error naming the standard output.
    RecordingConsole(bool ownConsole, bool outputFails)
        : ownConsole_(ownConsole), outputFails_(outputFails) {}

    std::vector<std::string> arguments(int, char**) override { return {}; }
    void write(Stream stream, std::string_view text) override {
        // The throw comes before recording, so a failed write leaves no event.
        if (stream == Stream::Output && outputFails_)
            throw Error::ioError(109, kStandardOutputName);
        events.push_back((stream == Stream::Output ? "out: " : "err: ") + std::string(text));
    }
    // Every stream reports as a terminal and no interruption is ever asked for, so only the two
    // constructor flags vary between rows.
    bool isTerminal(Stream) override { return true; }
    bool ownsItsConsole() override { return ownConsole_; }
    void waitForKey() override { events.push_back("wait for a key"); }
    bool interruptionRequested() override { return false; }
    [[noreturn]] void endInterrupted() override { std::abort(); }

    std::vector<std::string> events;

private:
    bool ownConsole_;
    bool outputFails_;
};

// The last row shows a help text that fails to write: the error goes to standard error in the
// program's message form, the status is 1, and no key is waited for.
TEST(DoubleClick, OnlyNoArgumentInAConsoleOfItsOwnShowsTheHelpAndWaits) {
    const std::string shown = std::string("out: ") + kUsage + kHelp + kRunFromConsole;
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool ownConsole;
        bool outputFails;
        std::optional<int> status;
        std::vector<std::string> events;
    } rows[] = {
        {"double-clicked: no argument, a console of its own",
         {},
         true,
         false,
         0,
         {shown, "wait for a key"}},
        {"no argument in a console cmd or PowerShell shares", {}, false, false, {}, {}},
        // A program that runs vorel-convert in a console of its own must never wait for a key.
        {"an input in a console of its own", {"board.txt"}, true, false, {}, {}},
        {"--help in a console of its own", {"--help"}, true, false, {}, {}},
        {"an empty argument is an argument", {""}, true, false, {}, {}},
        {"a help that cannot be written keeps no window open",
         {},
         true,
         true,
         1,
         {"err: vorel-convert: (standard output): I/O error 109.\n"}},
    };
    // A fresh console for each row keeps events from one row out of the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingConsole console(row.ownConsole, row.outputFails);
        EXPECT_EQ(greetDoubleClick(console, row.arguments), row.status);
        EXPECT_EQ(console.events, row.events);
    }
}

} // namespace
} // namespace vorel::cli
