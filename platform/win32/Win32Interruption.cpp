/*
 * Keeps a process-wide list of temporary files so that a console control handler can remove them.
 * Each PendingTemporary adds its Entry under the registry lock and takes it out when destroyed;
 * closeHandle clears the entry's handle, which switches the handler from marking the open file for
 * deletion to deleting it by name. Replacing holds the same lock for a whole replacement. The
 * handler takes the lock, sets interrupted and never releases it.
 */
#include "platform/win32/Win32Interruption.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <windows.h>

namespace vorel {

struct PendingTemporary::Entry {
    std::wstring path;
    HANDLE handle;
};

namespace {

// Lives for the whole process: the handler may run while static objects are being destroyed.
struct Registry {
    std::mutex lock;
    std::vector<PendingTemporary::Entry*> entries;
    bool interrupted = false;
};

Registry& registry() {
    // Allocated and never deleted, so no destructor runs while the process ends.
    static Registry* const instance = new Registry;
    return *instance;
}

BOOL WINAPI removeTemporaries(DWORD) {
    Registry& pending = registry();
    // Left locked: the process is ending, and no replacement may start after this.
    pending.lock.lock();
    pending.interrupted = true;
    for (PendingTemporary::Entry* entry : pending.entries) {
        // A null handle means closeHandle has run, so only the file's name can remove it.
        if (entry->handle) {
            // The file goes once its last handle closes, which ExitProcess does.
            FILE_DISPOSITION_INFO disposition = {TRUE};
            ::SetFileInformationByHandle(entry->handle, FileDispositionInfo, &disposition,
                                         sizeof disposition);
        } else {
            ::DeleteFileW(entry->path.c_str());
        }
    }
    // As Windows' default handler ends a process, and with its status; Wine's would end it with 0.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace

void installInterruptionCleanup() {
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(removeTemporaries, TRUE); });
}

PendingTemporary::PendingTemporary(std::wstring path, void* handle)
    : entry_(new Entry{std::move(path), static_cast<HANDLE>(handle)}) {
    Registry& pending = registry();
    const std::lock_guard<std::mutex> guard(pending.lock);
    pending.entries.push_back(entry_);
}

PendingTemporary::~PendingTemporary() {
    Registry& pending = registry();
    {
        const std::lock_guard<std::mutex> guard(pending.lock);
        // The entry is taken out under the lock before it is freed, so the handler never reads a
        // freed entry.
        pending.entries.erase(std::remove(pending.entries.begin(), pending.entries.end(), entry_),
                              pending.entries.end());
    }
    if (entry_->handle)
        ::CloseHandle(entry_->handle);
    delete entry_;
}

void* PendingTemporary::handle() const {
    return entry_->handle;
}

bool PendingTemporary::closeHandle() {
    Registry& pending = registry();
    const std::lock_guard<std::mutex> guard(pending.lock);
    const BOOL closed = ::CloseHandle(entry_->handle);
    // Cleared under the lock, so the handler never uses a closed handle.
    entry_->handle = nullptr;
    return closed != FALSE;
}

PendingTemporary::Replacing::Replacing(PendingTemporary&) {
    // The destructor unlocks, so the lock spans the whole commit.
    registry().lock.lock();
    allowed_ = !registry().interrupted;
}

PendingTemporary::Replacing::~Replacing() {
    registry().lock.unlock();
}

} // namespace vorel
