#include "app/Form1.h"
#include "tests/platform/qt/FileDialogProbe.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vorel {
namespace {

// Qt's own texts in the user's language, as Qt's translations have them; the program's own texts
// stay English. Run once in the environment's language, and under LANG=de_DE.UTF-8 and
// ru_RU.UTF-8 (VOREL_EXPECTED_LANGUAGE then holds the language the run must see).
TEST(QtTranslation, QtsOwnTextsFollowTheUsersLanguageAndTheProgramsStay) {
    struct Row {
        const char* language;
        const char* progressCancel; // QProgressDialog's
        const char* dialogCancel;   // a dialog button box's
    };
    const Row rows[] = {
        {"en", "Cancel", "Cancel"},
        {"C", "Cancel", "Cancel"},
        {"de", "Abbrechen", "Abbrechen"},
        {"ru", "\u041e\u0442\u043c\u0435\u043d\u0438\u0442\u044c",
         "\u041e\u0442\u043c\u0435\u043d\u0430"},
    };
    const QString system = QLocale::system().name();
    const QByteArray expectedLanguage = qgetenv("VOREL_EXPECTED_LANGUAGE");
    if (!expectedLanguage.isEmpty()) {
        ASSERT_EQ(system, QString::fromLatin1(expectedLanguage)) << "the run's premise";
    }
    const Row* expected = nullptr;
    for (const Row& row : rows)
        if (system.section(u'_', 0, 0) == QLatin1String(row.language))
            expected = &row;
    if (!expected)
        GTEST_SKIP() << "no expectation for " << system.toStdString();

    // The progress window: Qt's Cancel, the program's title and text.
    {
        TProgressWindow progress;
        progress.Caption = "Vorel converter";
        progress.Text = "Reading board.txt";
        progress.ShowAfter = std::chrono::milliseconds(0);
        progress.Step(1, 10);
        QProgressDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QProgressDialog*>(window); found && found->isVisible())
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Vorel converter");
        auto* button = dialog->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().remove(u'&').toStdString(), expected->progressCancel);
    }

    // The open dialog: its Cancel is Qt's; its title and filters are the program's.
    TForm1 form;
    QString dialogCancel;
    const test::FileDialogSeen seen = test::lookThenAnswer(
        [&] { return form.OpenDialog1.Execute(); },
        [&](QWidget* dialog) {
            if (auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                dialogCancel = box->button(QDialogButtonBox::Cancel)->text().remove(u'&');
            test::pressEscape(dialog);
        },
        false);
    EXPECT_EQ(dialogCancel.toStdString(), expected->dialogCancel);
    EXPECT_EQ(seen.title, "Open file");
    EXPECT_EQ(seen.nameFilters, QStringList({"Original file (*.txt)", "All (*)"}));
}

} // namespace
} // namespace vorel
