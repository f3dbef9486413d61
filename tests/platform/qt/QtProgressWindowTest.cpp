#include "platform/Forms.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vorel {
namespace {

QProgressDialog* progressDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The percentage the figures show, or -1 where they show none.
int shownPercent(const QProgressDialog& dialog) {
    const auto* label = dialog.findChild<QLabel*>();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\(([0-9]+)%\\)")).match(label ? label->text() : "");
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Guards against a window that contradicted itself, "802.0 MiB of 990.0 MiB (81%)" beside a bar
// at 84%: the figures were rewritten on a timer, the bar moved on every step. Steps that come
// sooner than the figures are rewritten leave both as they were.
TEST(QtProgressWindow, TheFiguresAndTheBarShowOneMoment) {
    TProgressWindow progress;
    progress.ShowAfter = std::chrono::milliseconds(0);
    progress.Step(105, 1000);
    QProgressDialog* dialog = progressDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_GT(dialog->maximum(), 0);
    for (const std::uint64_t done : {105, 455, 845}) {
        SCOPED_TRACE(done);
        progress.Step(done, 1000);
        EXPECT_EQ(shownPercent(*dialog), dialog->value() * 100 / dialog->maximum());
    }
}

} // namespace
} // namespace vorel
