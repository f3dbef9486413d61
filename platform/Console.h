#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

// What a command-line frame needs of the system beyond files: its arguments, its two text streams,
// whether they reach a person at a terminal, and how an interruption ends a run.
class Console {
public:
    enum class Stream { Output, Error };

    virtual ~Console() = default;

    // The arguments after the program's name, as UTF-8. On POSIX the bytes of argv as they are; on
    // Windows the UTF-16 command line, converted.
    virtual std::vector<std::string> arguments(int argc, char** argv) = 0;
    // Writes all of `text`, unbuffered; throws vorel::Error (naming the stream) when it cannot. A
    // closed pipe on the output ends the program at once, silently, as a broken pipe does by
    // default.
    virtual void write(Stream stream, std::string_view text) = 0;
    // Whether the stream is a terminal or console a person reads.
    virtual bool isTerminal(Stream stream) = 0;
    // The width in columns of the terminal the stream reaches, as it is now (a window resized in
    // mid-run counts); 0 where it is no terminal or does not say.
    virtual std::size_t columns(Stream stream) {
        (void)stream;
        return 0;
    }

    // Whether the program has a console of its own, which no other program shares, and reads its
    // standard input from it: what Windows gives a console program started from Explorer, a
    // console that closes the moment the program ends. Never so on POSIX, where a terminal belongs
    // to the shell that runs the program.
    virtual bool ownsItsConsole() = 0;
    // Waits until a key is pressed on that console.
    virtual void waitForKey() = 0;

    // An interruption (Ctrl+C, a request to terminate, a hang-up) removes the temporary file of
    // the image being written and ends the program as the interruption would have: the native file
    // layer installs that (makeNativeFileSystem). Where the system ends the program inside the
    // interruption, that is all; where it would only tell the program, interruptionRequested()
    // turns true: the frame then stops the conversion, which discards the temporary file, and
    // calls endInterrupted().
    virtual bool interruptionRequested() = 0;
    [[noreturn]] virtual void endInterrupted() = 0;
};

// The console of the system the program runs on.
std::unique_ptr<Console> makeNativeConsole();

// How messages name the two text streams when writing them fails.
inline constexpr char kStandardErrorName[] = "(standard error)";

} // namespace vorel
