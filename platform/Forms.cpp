#include "platform/Forms.h"

#include "platform/Error.h"
#include "platform/ProgressFigures.h"
#include "platform/ShownName.h"

namespace vorel {

void TProgressWindow::Start() {
    if (!started_)
        started_ = std::chrono::steady_clock::now();
}

// The figures and the bar are from one moment: both are rewritten together, at most once every
// kFiguresRefresh (a bar that moved on every step showed 84% beside figures that said 81%).
void TProgressWindow::Step(std::uint64_t done, std::optional<std::uint64_t> total) {
    Start();
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ && now - *started_ < ShowAfter)
        return;
    if (!shown_ || now - figuresShown_ >= kFiguresRefresh) {
        figures_ =
            progressFigures(done, total, std::chrono::duration<double>(now - *started_).count());
        figuresShown_ = now;
        if (shown_) {
            showFiguresNative();
        } else {
            showNative();
            shown_ = true;
        }
        moveNative(done, total);
    }
    handleMessages();
}

void TApplication::ShowException(const std::exception& error) {
    errorShown_ = true;
    showErrorBox(Title, withFullStop(error.what()));
}

void TApplication::ShowException(const std::exception& error, const std::string& fileName) {
    errorShown_ = true;
    const auto* known = dynamic_cast<const Error*>(&error);
    const std::string& name = known && !known->path().empty() ? known->path() : fileName;
    showErrorBox(Title, shownName(name) + ": " + withFullStop(error.what()));
}

} // namespace vorel
