#pragma once

#include <csignal>

namespace vorel {

// The temporary files that an interruption removes before the program ends: any signal whose
// default action ends the program and that asks it to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, the real-time signals, a SIGPIPE sent by another process, ...; see Interruption.cpp).
// The file layer registers each temporary file by its folder's descriptor and its name while it
// exists; the signal handler may call only async-signal-safe functions, so the registry is a fixed
// table whose slots are published through lock-free atomics, and the handler does no more than
// unlinkat() each registered name, erase a progress line and raise the signal again. A signal
// that another thread takes is sent on to the thread that installed the handlers, where the files
// are made and renamed; and a name is registered before its file exists.
class InterruptionCleanup {
public:
    // Returns a slot for unregister(), or -1 when the table is full (the file is then left to the
    // ordinary clean-up only).
    static int registerTemporary(int folder, const char* name);
    static void unregister(int slot);
    // The terminal on which a progress line stands, or -1: the handler erases that line
    // ("\r\x1b[K" with a plain write()) before the program ends.
    static void eraseLineOnEnd(int terminal);

    // Installs the handlers, on the thread that writes the images (the program's main thread). A
    // signal the program was started with ignored (nohup, a background job) stays ignored.
    static void install();
};

// Holds back the interruptions while it lives, so that a rename and the registry that
// goes with it change together; a signal that came meanwhile is delivered at the end.
class InterruptionsHeld {
public:
    InterruptionsHeld();
    ~InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

private:
    sigset_t saved_;
};

// A closed pipe on standard output: the program ends at once, as SIGPIPE's default action ends
// it, also when it was started with SIGPIPE ignored.
[[noreturn]] void endByBrokenPipe();

} // namespace vorel
