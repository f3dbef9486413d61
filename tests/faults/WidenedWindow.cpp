// With RefusedCalls.cpp in the library loaded into vorel-convert: widens the moments in which a
// signal meets a temporary file being made, as a slow file system or a busy machine may.
// VOREL_CREATION_PAUSE=MS makes each openat() that creates a ".tmp" file wait MS milliseconds once
// the file is there; VOREL_SECOND_THREAD=1 starts a thread that only waits, as a toolkit's threads
// do, and so may take any signal that the thread at work holds.
// VOREL_PAUSE_BEFORE_CREATION=MS makes the main thread's openat() that creates a ".tmp" file first
// leave a file ".creation-paused" in its folder, then wait, up to MS milliseconds, until another
// thread has called unlinkat(); VOREL_SLOW_UNLINK=MS makes an unlinkat() on any thread but the main
// one take MS milliseconds after the file is unlinked. Together they put the main thread's creation
// between another thread's unlink and what that thread does next.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

bool endsWith(const char* text, const char* end) {
    const std::size_t length = std::strlen(text);
    const std::size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

using Open = int (*)(int, const char*, int, ...);
using Unlink = int (*)(int, const char*, int);

pthread_t mainThread;
std::atomic<Unlink> realUnlink{nullptr};
std::atomic<long> slowUnlink{0};
std::atomic<bool> unlinkedElsewhere{false};

void sleepFor(long ms) {
    timespec wait{ms / 1000, (ms % 1000) * 1000000};
    while (::nanosleep(&wait, &wait) != 0) {
    }
}

long milliseconds(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atol(value) : 0;
}

void* waitForever(void*) {
    for (;;)
        ::pause();
}

// Started at the program's first openat(), in its main thread, once whatever the program runs on
// (a sanitizer's runtime) is set up. What a signal handler's unlinkat() needs is looked up here:
// dlsym() and getenv() are no calls for a handler.
void startSecondThread() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    mainThread = ::pthread_self();
    realUnlink.store(reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlinkat")));
    slowUnlink.store(milliseconds("VOREL_SLOW_UNLINK"));
    const char* asked = std::getenv("VOREL_SECOND_THREAD");
    pthread_t thread;
    if (!asked || std::strcmp(asked, "1") != 0)
        return;
    if (::pthread_create(&thread, nullptr, waitForever, nullptr) == 0)
        ::pthread_detach(thread);
}

void pauseBeforeCreation(int folder) {
    const long most = milliseconds("VOREL_PAUSE_BEFORE_CREATION");
    if (most <= 0 || !::pthread_equal(::pthread_self(), mainThread))
        return;
    const int marker = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "openat64"))(
        folder, ".creation-paused", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0)
        ::close(marker);
    for (long waited = 0; waited < most && !unlinkedElsewhere.load(); ++waited)
        sleepFor(1);
}

} // namespace

// The program is built with 64-bit file offsets: its openat() is openat64().
extern "C" int openat64(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    startSecondThread();
    if ((flags & O_CREAT) && endsWith(path, ".tmp"))
        pauseBeforeCreation(folder);
    const int fd =
        reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode);
    const int saved = errno;
    const char* pause = std::getenv("VOREL_CREATION_PAUSE");
    if (fd >= 0 && pause && (flags & O_CREAT) && endsWith(path, ".tmp"))
        sleepFor(std::atol(pause));
    errno = saved;
    return fd;
}

extern "C" int unlinkat(int folder, const char* path, int flags) {
    Unlink unlink = realUnlink.load();
    if (!unlink)
        unlink = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlinkat"));
    const int result = unlink(folder, path, flags);
    const int saved = errno;
    if (slowUnlink.load() > 0 && !::pthread_equal(::pthread_self(), mainThread)) {
        unlinkedElsewhere.store(true);
        sleepFor(slowUnlink.load());
    }
    errno = saved;
    return result;
}
