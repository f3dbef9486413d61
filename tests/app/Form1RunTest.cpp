#include "app/Form1.h"
#include "tests/platform/qt/ModalScript.h"
#include "tests/support/TempFolder.h"
#include "vorel/Version.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace vorel {
namespace {

using Names = std::vector<std::string>;

const std::string kLine = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n";
const std::string kLineImage("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F",
                             16);

// One start of the program as main() makes it, with the user's part scripted: the titles of the
// windows that came up, the exit code, and what the folder holds afterwards.
struct Outcome {
    std::vector<QString> titles;
    int unexpected = 0;
    int exitCode = -1;
    Names names;
    QString boxText;
    bool windowLeftVisible = false;
};

Outcome start(const test::TempFolder& folder, std::vector<test::ModalScript::Step> steps) {
    Outcome outcome;
    // The box's text is read by the step that closes it, when the script reaches it.
    steps.push_back([&](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            outcome.boxText = box->text();
        test::pressReturn(window);
    });
    test::ModalScript script(steps);
    TApplication
        application; // Qt's application object is the test runner's; this one adds the frame
    application.Title = VOREL_APPLICATION_TITLE;
    std::unique_ptr<TForm1> form;
    application.CreateForm(form);
    for (QWidget* window : QApplication::topLevelWidgets())
        outcome.windowLeftVisible |= window->isVisible();
    outcome.titles = script.titles();
    outcome.unexpected = script.unexpected();
    outcome.exitCode = application.ExitCode();
    outcome.names = folder.names();
    return outcome;
}

test::ModalScript::Step type(const std::string& path) {
    return
        [path](QWidget* dialog) { test::typeNameAndReturn(dialog, QString::fromStdString(path)); };
}

TEST(Form1Run, ConvertsAndEndsWithoutAMessage) {
    test::TempFolder folder;
    test::writeFile(folder.file("board.txt"), kLine + "STE\r\n" + kLine);
    const Outcome outcome = start(folder, {type(folder.file("board.txt")), test::pressReturn});
    EXPECT_EQ(outcome.titles, (std::vector<QString>{"Open file", "Save As"}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.names, (Names{"board.bin", "board.txt"}));
    EXPECT_EQ(test::readFile(folder.file("board.bin")),
              kLineImage + std::string(256, '\0') + kLineImage);
    EXPECT_FALSE(outcome.windowLeftVisible);
}

TEST(Form1Run, CancelAtEitherDialogEndsQuietlyWithExitCodeZero) {
    struct Row {
        const char* name;
        int steps; // the dialog that is cancelled: 1 open, 2 save
    };
    for (const Row& row : {Row{"cancel at open", 1}, Row{"cancel at save", 2}}) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        test::writeFile(folder.file("board.txt"), kLine);
        std::vector<test::ModalScript::Step> steps;
        if (row.steps == 2)
            steps.push_back(type(folder.file("board.txt")));
        steps.push_back(test::pressEscape);
        const Outcome outcome = start(folder, steps);
        EXPECT_EQ(outcome.titles.size(), static_cast<std::size_t>(row.steps));
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.names, Names{"board.txt"});
    }
}

TEST(Form1Run, MissingInputShowsOneErrorBoxAndExitCodeOne) {
    test::TempFolder folder;
    const Outcome outcome = start(folder, {type(folder.file("missing.txt"))});
    EXPECT_EQ(outcome.titles, (std::vector<QString>{"Open file", "Vorel converter"}));
    EXPECT_EQ(outcome.boxText, "File not found.");
    EXPECT_EQ(outcome.unexpected, 0);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.names.empty());
    EXPECT_FALSE(outcome.windowLeftVisible);
}

TEST(Form1Run, MainWindowExistsHiddenWithItsDescriptionWhileTheDialogsAreUp) {
    test::TempFolder folder;
    QWidget* mainWindow = nullptr;
    start(folder, {[&](QWidget* dialog) {
              for (QWidget* window : QApplication::topLevelWidgets())
                  if (window->windowTitle() == "Vorel-converter")
                      mainWindow = window;
              ASSERT_NE(mainWindow, nullptr);
              EXPECT_FALSE(mainWindow->isVisible());
              EXPECT_EQ(mainWindow->size(), QSize(192, 69));
              EXPECT_EQ(mainWindow->font().pixelSize(), 13);
              EXPECT_EQ(mainWindow->font().family(), "Courier New");
              test::pressEscape(dialog);
          }});
    EXPECT_NE(mainWindow, nullptr);
}

} // namespace
} // namespace vorel
