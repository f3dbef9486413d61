#include "platform/Forms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTitleWidth.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace vorel {

namespace {

// QProgressDialog counts in int: the bar moves in steps of a ten-thousandth.
constexpr int kBarSteps = 10000;

// The window's width in logical pixels: the fixed width, or the title's if that is wider (a
// window manager cuts a title short otherwise), and never more than the screen has.
int windowWidth(const QString& title) {
    int width = std::max(TProgressWindow::kLogicalWidth, qt::widthForTitle(title));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    return width;
}

} // namespace

struct TProgressWindow::Native {
    std::unique_ptr<QProgressDialog> dialog;
    QLabel* label = nullptr; // the dialog's own, which it lays out
    QString text;            // Text, before it is cut to fit
};

TProgressWindow::TProgressWindow() : native_(std::make_unique<Native>()) {}

TProgressWindow::~TProgressWindow() = default;

// The label holds two lines: Text, cut in the middle to the label's width, and the figures.
// The dialog keeps its width; it grows in height to the label's two lines.
void TProgressWindow::showFiguresNative() {
    QLabel& label = *native_->label;
    const QFontMetrics metrics(label.font());
    const QString line =
        metrics.elidedText(native_->text, Qt::ElideMiddle, label.contentsRect().width());
    native_->dialog->setLabelText(line + u'\n' + qt::textFromBytes(figures_));
}

// The dialog is made only when it is to be shown, and shown by us: QProgressDialog's own timing
// (minimumDuration, its guess from the first steps) would bring it up on its own schedule.
// Application-modal, as the file dialogs are: while it is up, it is the program.
void TProgressWindow::showNative() {
    auto dialog = std::make_unique<QProgressDialog>();
    const QString title = qt::textFromBytes(Caption);
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(windowWidth(title));
    auto label = std::make_unique<QLabel>();
    native_->label = label.get();
    dialog->setLabel(label.release());
    native_->text = qt::textFromBytes(Text);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setRange(0, kBarSteps);
    dialog->setValue(0);
    // Enter does not stop the conversion: a key held a moment too long after the save dialog's
    // Enter would. QDialog makes an auto-default button its default one, which Enter presses, and
    // a focused one takes Enter itself; the Cancel button is neither.
    if (auto* cancel = dialog->findChild<QPushButton*>()) {
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
    }
    // The Cancel button and closing the window emit canceled(); Escape rejects the dialog.
    QObject::connect(dialog.get(), &QProgressDialog::canceled, [this] { cancelRequested_ = true; });
    QObject::connect(dialog.get(), &QDialog::rejected, [this] { cancelRequested_ = true; });
    native_->dialog = std::move(dialog);
    // Shown first: only then has the dialog laid its label out, and its width is known.
    native_->dialog->setLabelText(native_->text + u'\n' + qt::textFromBytes(figures_));
    native_->dialog->show();
    showFiguresNative();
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
