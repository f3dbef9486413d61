// With RefusedCalls.cpp in the library loaded into vorel-convert: widens the moment in which a
// temporary file exists, as a slow file system or a busy machine may. VOREL_CREATION_PAUSE=MS
// makes each openat() that creates a ".tmp" file wait MS milliseconds once the file is there;
// VOREL_SECOND_THREAD=1 starts a thread that only waits, as a toolkit's threads do, and so may take
// any signal that the thread at work holds.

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

void* waitForever(void*) {
    for (;;)
        ::pause();
}

// Started at the program's first openat(), once whatever the program runs on (a sanitizer's
// runtime) is set up.
void startSecondThread() {
    static std::atomic<bool> started{false};
    const char* asked = std::getenv("VOREL_SECOND_THREAD");
    pthread_t thread;
    if (!asked || std::strcmp(asked, "1") != 0 || started.exchange(true))
        return;
    if (::pthread_create(&thread, nullptr, waitForever, nullptr) == 0)
        ::pthread_detach(thread);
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
    using Open = int (*)(int, const char*, int, ...);
    const int fd =
        reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode);
    const int saved = errno;
    const char* pause = std::getenv("VOREL_CREATION_PAUSE");
    if (fd >= 0 && pause && (flags & O_CREAT) && endsWith(path, ".tmp")) {
        const long ms = std::atol(pause);
        timespec wait{ms / 1000, (ms % 1000) * 1000000};
        while (::nanosleep(&wait, &wait) != 0) {
        }
    }
    errno = saved;
    return fd;
}
