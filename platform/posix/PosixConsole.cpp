#include "platform/Console.h"

#include "platform/FileSystem.h"
#include "platform/posix/Interruption.h"
#include "platform/posix/PosixError.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vorel {

namespace {

// Set by SIGWINCH, which the terminal sends when its size changes: the width is asked again.
std::atomic<bool> resized{true};

extern "C" void onResize(int) {
    resized.store(true, std::memory_order_relaxed);
}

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

    // TIOCGWINSZ once, and again after each SIGWINCH. The handler is installed on the first call,
    // with SA_RESTART: a read or write in progress goes on rather than failing with EINTR.
    std::size_t columns(Stream stream) override {
        if (!watchingSize_) {
            watchingSize_ = true;
            struct sigaction action {};
            action.sa_handler = onResize;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGWINCH, &action, nullptr);
        }
        const std::size_t index = stream == Stream::Output ? 0 : 1;
        if (resized.exchange(false, std::memory_order_relaxed))
            known_[0] = known_[1] = false;
        if (!known_[index]) {
            struct winsize size {};
            columns_[index] = ::ioctl(descriptor(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
            known_[index] = true;
        }
        return columns_[index];
    }

    bool ownsItsConsole() override { return false; }
    void waitForKey() override {}

    // The signal handler ends the program itself; nothing is left for the frame to stop.
    bool interruptionRequested() override { return false; }
    [[noreturn]] void endInterrupted() override {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        ::_exit(128 + SIGINT);
    }

private:
    bool watchingSize_ = false;
    bool known_[2] = {};
    std::size_t columns_[2] = {};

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
