#pragma once

#include <string>

namespace vorel {

// The temporary images of this process, removed when the console interrupts it: Ctrl+C,
// Ctrl+Break, closing the console window, logging off or shutting down. A console control handler
// (SetConsoleCtrlHandler) removes every one still registered and then ends the process as the
// system's default handler would, with STATUS_CONTROL_C_EXIT, a non-zero status. It runs on a
// thread of its own, even while the program waits for a slow input; registration and the replacing
// step take the same lock, so that an interruption never lands between the parts of a replacement.

// Installs the handler, once; the native file layer does when it is made.
void installInterruptionCleanup();

class PendingTemporary {
public:
    // Takes over `handle`, the temporary's open handle, opened with DELETE access: while it is
    // open the handler marks the file for deletion (it cannot be deleted by name while its own
    // handle denies others that), and the system deletes it as the ending process closes its
    // handles. Destroyed, it closes a handle still open; the file itself stays.
    PendingTemporary(std::wstring path, void* handle);
    ~PendingTemporary();
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;

    void* handle() const;
    // Closes the handle, once; from then on the handler deletes the file by name.
    bool closeHandle();

    // Holds off the handler while the temporary takes the target's place. False when an
    // interruption has already removed the temporary.
    class Replacing {
    public:
        explicit Replacing(PendingTemporary& pending);
        ~Replacing();
        Replacing(const Replacing&) = delete;
        Replacing& operator=(const Replacing&) = delete;
        bool allowed() const { return allowed_; }

    private:
        bool allowed_;
    };

    struct Entry; // the handler's record of one temporary

private:
    Entry* entry_;
};

} // namespace vorel
