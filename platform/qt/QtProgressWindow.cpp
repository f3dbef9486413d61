#include "platform/Forms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTitleWidth.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace vorel {

namespace {

// QProgressDialog counts in int: the bar moves in steps of a ten-thousandth.
constexpr int kBarSteps = 10000;
// Wide enough for a long file name and a bar whose movement shows.
constexpr int kMinimumWidth = 360;

} // namespace

struct TProgressWindow::Native {
    std::unique_ptr<QProgressDialog> dialog;
};

TProgressWindow::TProgressWindow() : native_(std::make_unique<Native>()) {}

TProgressWindow::~TProgressWindow() = default;

// The dialog is made only when it is to be shown, and shown by us: QProgressDialog's own timing
// (minimumDuration, its guess from the first steps) would bring it up on its own schedule.
// Application-modal, as the file dialogs are: while it is up, it is the program.
void TProgressWindow::showNative() {
    auto dialog = std::make_unique<QProgressDialog>();
    const QString title = qt::textFromBytes(Caption);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(std::max(kMinimumWidth, qt::widthForTitle(title)));
    dialog->setLabelText(qt::textFromBytes(Text));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setRange(0, kBarSteps);
    dialog->setValue(0);
    // The Cancel button and closing the window emit canceled(); Escape rejects the dialog.
    QObject::connect(dialog.get(), &QProgressDialog::canceled, [this] { cancelRequested_ = true; });
    QObject::connect(dialog.get(), &QDialog::rejected, [this] { cancelRequested_ = true; });
    dialog->show();
    native_->dialog = std::move(dialog);
}

void TProgressWindow::moveNative(std::uint64_t done, std::optional<std::uint64_t> total) {
    QProgressDialog& dialog = *native_->dialog;
    if (!total || *total == 0) {
        dialog.setRange(0, 0); // a moving bar
        return;
    }
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(*total));
    dialog.setRange(0, kBarSteps);
    dialog.setValue(static_cast<int>(share * kBarSteps));
}

void TProgressWindow::handleMessages() {
    QCoreApplication::processEvents();
}

} // namespace vorel
