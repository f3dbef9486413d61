#include "platform/Forms.h"

#include "platform/Error.h"
#include "platform/ProgressFigures.h"
#include "platform/ShownName.h"

namespace vorel {

void TProgressWindow::Start() {
    if (!started_)
        started_ = std::chrono::steady_clock::now();
}

void TProgressWindow::Step(std::uint64_t done, std::optional<std::uint64_t> total) {
    Start();
    const auto now = std::chrono::steady_clock::now();
    const auto figures = [&] {
        figures_ =
            progressFigures(done, total, std::chrono::duration<double>(now - *started_).count());
        figuresShown_ = now;
    };
    if (!shown_) {
        if (now - *started_ < ShowAfter)
            return;
        figures();
        showNative();
        shown_ = true;
    } else if (now - figuresShown_ >= kFiguresRefresh) {
        figures();
        showFiguresNative();
    }
    moveNative(done, total);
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
