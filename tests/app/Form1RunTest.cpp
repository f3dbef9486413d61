/*
 * Runs the whole program through test::start, as main() starts it, with the user's part in the
 * dialogs scripted. Each step answers the next modal window in turn, and start adds a last Return
 * for any box the steps leave open. The checks cover the window titles in order, the exit code and
 * the files the temporary folder holds afterwards.
 */
#include "tests/app/ProgramStart.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

using test::kLine;
using test::kLineImage;
using test::Names;
using test::Outcome;
using test::start;
using test::type;

TEST(Form1Run, ConvertsAndEndsWithoutAMessage) {
    test::TempFolder folder;
    test::writeFile(folder.file("board.txt"), kLine + "STE\r\n" + kLine);
    // The open dialog gets the path typed in; the save dialog accepts its preset name with Return.
    const Outcome outcome = start(folder, {type(folder.file("board.txt")), test::pressReturn});
    EXPECT_EQ(outcome.titles, (std::vector<QString>{"Open file", "Save As"}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.names, (Names{"board.bin", "board.txt"}));
    // The middle STE line becomes 256 zero bytes, between the two 16-byte images of kLine.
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
        // Cancelling at save needs a real input answered at open first.
        if (row.steps == 2)
            steps.push_back(type(folder.file("board.txt")));
        steps.push_back(test::pressEscape);
        const Outcome outcome = start(folder, steps);
        // The window count shows where the run stopped: one for open, two for open and save.
        EXPECT_EQ(outcome.titles.size(), static_cast<std::size_t>(row.steps));
        EXPECT_EQ(outcome.exitCode, 0);
        // Nothing is written; only the input remains.
        EXPECT_EQ(outcome.names, Names{"board.txt"});
    }
}

TEST(Form1Run, MissingInputShowsOneErrorBoxAndExitCodeOne) {
    test::TempFolder folder;
    // No step answers the box; the Return that start appends closes it.
    const Outcome outcome = start(folder, {type(folder.file("missing.txt"))});
    EXPECT_EQ(outcome.titles, (std::vector<QString>{"Open file", "Vorel converter"}));
    EXPECT_EQ(outcome.boxText, "File not found.");
    EXPECT_EQ(outcome.unexpected, 0);
    EXPECT_EQ(outcome.exitCode, 1);
    // The folder stays empty: no output and no temporary file.
    EXPECT_TRUE(outcome.names.empty());
    EXPECT_FALSE(outcome.windowLeftVisible);
}

TEST(Form1Run, MainWindowExistsHiddenWithItsDescriptionWhileTheDialogsAreUp) {
    test::TempFolder folder;
    QWidget* mainWindow = nullptr;
    // The step runs while the open dialog is modal, so the main window can be inspected before the
    // run ends.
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
    // Checked again here, because a failed ASSERT inside the step only returns from the lambda.
    EXPECT_NE(mainWindow, nullptr);
}

} // namespace
} // namespace vorel
