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

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

enum SlotState : int { kFree, kFilling, kActive };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};

// Several targets live at once only in tests; a program converts one file at a time.
Slot slots[8];

extern "C" void onInterruption(int signal) {
    const int saved = errno;
    for (Slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kActive)
            ::unlinkat(slot.folder, slot.name, 0);
    // SA_RESETHAND has put back the default action, and the signal is blocked while its handler
    // runs: raised again, it is delivered the moment the handler returns, and ends the program
    // with the status the caller expects of it.
    ::raise(signal);
    errno = saved;
}

sigset_t interruptionSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterruptions)
        sigaddset(&set, signal);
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

void InterruptionCleanup::install() {
    struct sigaction action {};
    action.sa_handler = onInterruption;
    action.sa_mask = interruptionSet();
    action.sa_flags = SA_RESETHAND;
    for (const int signal : kInterruptions) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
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
