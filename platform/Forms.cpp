#include "platform/Forms.h"

#include "platform/Error.h"

namespace vorel {

void TProgressWindow::Start() {
    if (!started_)
        started_ = std::chrono::steady_clock::now();
}

void TProgressWindow::Step(std::uint64_t done, std::optional<std::uint64_t> total) {
    Start();
    if (!shown_ && std::chrono::steady_clock::now() - *started_ >= ShowAfter) {
        showNative();
        shown_ = true;
    }
    if (shown_) {
        moveNative(done, total);
        handleMessages();
    }
}

void TApplication::ShowException(const std::exception& error) {
    errorShown_ = true;
    showErrorBox(Title, withFullStop(error.what()));
}

} // namespace vorel
