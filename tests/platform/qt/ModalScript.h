#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vorel::test {

// Stands in for the user at the modal windows a call opens: while it lives, a timer watches
// for the active modal widget (the window exec() is waiting on) and hands each new one to the
// next step of the script. A window the script has no step for is recorded and closed, so an
// unexpected question fails the test instead of hanging it, and a window a step failed to close
// is closed after a generous while, failing the test with its title.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
        clock_.start();
    }

    // The title of every modal window seen, in order, the unexpected ones included.
    const std::vector<QString>& titles() const { return titles_; }
    int unexpected() const { return unexpected_; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal == handled_.data()) {
            if (clock_.elapsed() > kPatienceMs) {
                ADD_FAILURE() << "window still open: " << modal->windowTitle().toStdString();
                dismiss(modal);
            }
            return;
        }
        handled_ = modal;
        clock_.restart();
        titles_.push_back(modal->windowTitle());
        if (next_ < steps_.size()) {
            // Run from the event loop, not from here: Qt delivers no timer event to a timer whose
            // last one is still being handled, so a window the step opens in turn (a question
            // inside accept()) would otherwise never be seen.
            QPointer<QWidget> target = modal;
            QTimer::singleShot(0, modal, [this, target, step = next_++] {
                if (target)
                    steps_[step](target);
            });
        } else {
            ++unexpected_;
            dismiss(modal);
        }
    }

    // A question box ignores close() while it has no escape button; reject() always ends exec().
    static void dismiss(QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }

    static constexpr qint64 kPatienceMs = 10000;

    std::vector<Step> steps_;
    QElapsedTimer clock_;
    std::size_t next_ = 0;
    QTimer timer_;
    QPointer<QWidget> handled_;
    std::vector<QString> titles_;
    int unexpected_ = 0;
};

// Steps as a user takes them, through the keyboard, so that Qt's own handling of the keys runs.
inline QLineEdit* fileNameField(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

inline void typeNameAndReturn(QWidget* dialog, const QString& name) {
    // Set at once rather than typed: typing opens the name completer's popup, which would take
    // the Return meant for the dialog.
    QLineEdit* field = fileNameField(dialog);
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

inline void pressReturn(QWidget* window) {
    QTest::keyClick(window, Qt::Key_Return);
}
inline void pressEscape(QWidget* window) {
    QTest::keyClick(window, Qt::Key_Escape);
}

} // namespace vorel::test
