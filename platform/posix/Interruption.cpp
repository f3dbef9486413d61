#include "platform/posix/Interruption.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>

namespace vorel {

namespace {

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler needs lock-free atomics");

// Every signal whose default action ends the program and that says "stop" rather than "bug":
// the fault signals (SEGV, BUS, ILL, FPE, ABRT, TRAP, SYS) are left to end it as they do, and
// SIGXFSZ to the file layer, which ignores it so that a file size limit fails the write instead.
// SIGPIPE is one of them only when another process sends it (see onInterruption). The real-time
// signals are added at run time: their range is the C library's to say.
constexpr int kInterruptions[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGIO
    SIGIO,
#endif
};

enum SlotState : int { kFree, kFilling, kActive };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};

// Several targets live at once only in tests; a program converts one file at a time.
Slot slots[8];

std::atomic<int> lineTerminal{-1};

// The thread that installed the handlers: the program's main thread, where the files are written
// and renamed. A signal that another thread takes (a toolkit's, a worker) goes on to it.
pthread_t handlingThread;
std::atomic<bool> handlingThreadKnown{false};

// A write to a pipe or socket whose reader is gone makes the kernel send SIGPIPE to the writer,
// as if the process had sent it to itself, and the write then fails with EPIPE: the file layer
// fails that target, or ends the program for the standard output. Only a SIGPIPE that another
// process sent is an interruption.
bool raisedByOwnWrite(int signal, const siginfo_t* info) {
    return signal == SIGPIPE && info && info->si_code == SI_USER && info->si_pid == ::getpid();
}

extern "C" void onInterruption(int signal, siginfo_t* info, void*) {
    const int saved = errno;
    if (raisedByOwnWrite(signal, info)) {
        errno = saved;
        return;
    }
    // Holding the signals holds them in one thread only: a signal that another thread takes
    // while the main thread makes a temporary file or renames it waits, sent on to the main
    // thread, until those steps are done.
    if (handlingThreadKnown.load(std::memory_order_acquire) &&
        !::pthread_equal(::pthread_self(), handlingThread)) {
        ::pthread_kill(handlingThread, signal);
        errno = saved;
        return;
    }
    for (Slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kActive)
            ::unlinkat(slot.folder, slot.name, 0);
    const int terminal = lineTerminal.load(std::memory_order_acquire);
    if (terminal >= 0) {
        static constexpr char kErase[] = "\r\x1b[K";
        (void)!::write(terminal, kErase, sizeof kErase - 1);
    }
    // With the default action back, and the signal blocked while its handler runs, the signal
    // raised again is delivered the moment the handler returns, and ends the program with the
    // status (and, for the core-dumping ones, the core) the caller expects of it.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
    errno = saved;
}

template <typename Visit> void forEachInterruption(Visit visit) {
    for (const int signal : kInterruptions)
        visit(signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        visit(signal);
#endif
}

sigset_t interruptionSet() {
    sigset_t set;
    sigemptyset(&set);
    forEachInterruption([&set](int signal) { sigaddset(&set, signal); });
    return set;
}

} // namespace

int InterruptionCleanup::registerTemporary(int folder, const char* name) {
    if (std::strlen(name) > NAME_MAX)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        slots[i].folder = folder;
        std::strcpy(slots[i].name, name);
        slots[i].state.store(kActive, std::memory_order_release);
        return i;
    }
    return -1;
}

void InterruptionCleanup::unregister(int slot) {
    if (slot >= 0)
        slots[slot].state.store(kFree, std::memory_order_release);
}

void InterruptionCleanup::eraseLineOnEnd(int terminal) {
    lineTerminal.store(terminal, std::memory_order_release);
}

void InterruptionCleanup::install() {
    handlingThread = ::pthread_self();
    handlingThreadKnown.store(true, std::memory_order_release);
    struct sigaction action {};
    action.sa_sigaction = onInterruption;
    // One interruption at a time: a second one waits until the first has ended the program.
    action.sa_mask = interruptionSet();
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    forEachInterruption([&action](int signal) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            return;
        ::sigaction(signal, &action, nullptr);
    });
}

InterruptionsHeld::InterruptionsHeld() {
    const sigset_t set = interruptionSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

InterruptionsHeld::~InterruptionsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void endByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);
}

} // namespace vorel
