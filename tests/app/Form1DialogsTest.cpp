/*
 * Checks how the main form's open and save dialogs are set up, by reading each one's settings
 * while it is modal and then dismissing it. The open dialog is run directly through
 * OpenDialog1.Execute. The save dialog is reached only through FormCreate, once a scripted first
 * step has typed an existing input's path into the open dialog, so its preset name and folder come
 * from that input.
 */
#include "app/Form1.h"
#include "tests/platform/qt/FileDialogProbe.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

using test::FileDialogSeen;

// The two dialogs exactly as the program shows them, from the main window's own settings.
TEST(Form1Dialogs, OpenDialogAsTheProgramShowsIt) {
    TForm1 form;
    const FileDialogSeen seen =
        test::lookThenAnswer([&] { return form.OpenDialog1.Execute(); }, test::pressEscape, false);
    EXPECT_EQ(seen.title, "Open file");
    EXPECT_EQ(seen.nameFilters, QStringList({"Original file (*.txt)", "All (*)"}));
    EXPECT_EQ(seen.selectedNameFilter, "Original file (*.txt)");
    EXPECT_EQ(seen.shownFilter, "Original file (*.txt)");
    EXPECT_EQ(seen.defaultSuffix, "txt");
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
    // Nothing has been chosen yet, so no name is preset.
    EXPECT_EQ(seen.presetName, "");
}

TEST(Form1Dialogs, SaveDialogAsTheRunPresetsIt) {
    test::TempFolder folder;
    const std::string input = folder.file("board.txt");
    // The input has to exist; a missing one gives an error box in place of the save dialog.
    test::writeFile(input, "");
    TForm1 form;
    FileDialogSeen seen;
    test::ModalScript script({
        [&](QWidget* dialog) { test::typeNameAndReturn(dialog, QString::fromStdString(input)); },
        [&](QWidget* dialog) {
            seen = test::lookAt(dialog);
            test::pressEscape(dialog);
        },
    });
    form.FormCreate();
    // Only two windows came up: the open dialog, then the save dialog the second step looked at.
    EXPECT_EQ(script.titles().size(), 2u);
    EXPECT_EQ(seen.title, "Save As"); // Qt's own caption: the save dialog has no title of its own
    EXPECT_EQ(seen.nameFilters, QStringList({"Memory dumps (*.bin)", "All (*)"}));
    EXPECT_EQ(seen.selectedNameFilter, "Memory dumps (*.bin)");
    EXPECT_EQ(seen.shownFilter, "Memory dumps (*.bin)");
    EXPECT_EQ(seen.defaultSuffix, "bin");
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    // An existing target is written over without a question.
    EXPECT_TRUE(seen.options.testFlag(QFileDialog::DontConfirmOverwrite));
    // The preset name is the input's with its suffix replaced: board.txt gives board.bin, in the
    // input's own folder.
    EXPECT_EQ(seen.presetName, "board.bin");
    EXPECT_EQ(seen.folder, QString::fromStdString(folder.path().string()));
}

} // namespace
} // namespace vorel
