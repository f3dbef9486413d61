#include "platform/Console.h"

#include "platform/FileSystem.h"
#include "platform/posix/Interruption.h"
#include "platform/posix/PosixError.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace vorel {

namespace {

class PosixConsole : public Console {
public:
    std::vector<std::string> arguments(int argc, char** argv) override {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }

    void write(Stream stream, std::string_view text) override {
        const int fd = descriptor(stream);
        while (!text.empty()) {
            const ssize_t put = ::write(fd, text.data(), text.size());
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && errno == EPIPE && stream == Stream::Output)
                endByBrokenPipe();
            if (put <= 0)
                throw posixError(put < 0 ? errno : ENOSPC, name(stream));
            text.remove_prefix(static_cast<std::size_t>(put));
        }
    }

    bool isTerminal(Stream stream) override { return ::isatty(descriptor(stream)) == 1; }

    void cleanUpOnInterruption() override { InterruptionCleanup::install(); }
    // The signal handler ends the program itself; nothing is left for the frame to stop.
    bool interruptionRequested() override { return false; }
    [[noreturn]] void endInterrupted() override {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        ::_exit(128 + SIGINT);
    }

private:
    static int descriptor(Stream stream) {
        return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
    }
    static const char* name(Stream stream) {
        return stream == Stream::Output ? kStandardOutputName : kStandardErrorName;
    }
};

} // namespace

std::unique_ptr<Console> makeNativeConsole() {
    return std::make_unique<PosixConsole>();
}

} // namespace vorel
