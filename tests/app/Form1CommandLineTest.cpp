#include "tests/app/ProgramStart.h"
#include "tests/platform/qt/FileDialogProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vorel {
namespace {

using test::kLine;
using test::kLineImage;
using test::Names;
using test::Outcome;
using test::start;

// Started with a file (Open with, a drop onto the program): no open dialog; the save dialog
// proposes the image's name in the dump's folder.
TEST(Form1CommandLine, OneFileGoesStraightToTheSaveDialog) {
    test::TempFolder folder;
    test::writeFile(folder.file("board.txt"), kLine + "STE\r\n");
    test::FileDialogSeen seen;
    const Outcome outcome = start(folder, {[&](QWidget* dialog) {
                                      seen = test::lookAt(dialog);
                                      test::pressReturn(dialog);
                                  }},
                                  {{folder.file("board.txt")}});
    EXPECT_EQ(outcome.titles, std::vector<QString>{"Save As"});
    EXPECT_EQ(seen.presetName, "board.bin");
    EXPECT_EQ(seen.folder, QString::fromStdString(folder.path().string()));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.names, (Names{"board.bin", "board.txt"}));
    EXPECT_EQ(test::readFile(folder.file("board.bin")), kLineImage + std::string(256, '\0'));
    EXPECT_FALSE(outcome.windowLeftVisible);
}

// Guards against a save dialog given a bare name, which opened in the folder a dialog was last
// used in: after a save into sub/, "b.txt" proposed sub/b.bin, and Enter replaced that image.
// Each save dialog opens in its own dump's folder, relative names and all; a box names the file
// as it was given. A relative name after a save into sub/ is still read from the folder the
// program started in, not from sub/ (where the Win32 dialog, which made the saved file's folder
// the current one, had it read sub/b.txt, a file never named).
TEST(Form1CommandLine, EachSaveDialogOpensInItsDumpsFolder) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    test::writeFile(folder.file("sub/a.txt"), kLine);
    test::writeFile(folder.file("b.txt"), "STE\r\n");
    test::writeFile(folder.file("sub/b.txt"), kLine + kLine);
    test::writeFile(folder.file("sub/b.bin"), "another image");
    test::writeFile(folder.file("sub/short.txt"), "00 01\r\n");
    const test::InFolder inFolder(folder.path());
    std::vector<test::FileDialogSeen> seen;
    const auto lookThenReturn = [&](QWidget* dialog) {
        seen.push_back(test::lookAt(dialog));
        test::pressReturn(dialog);
    };
    const Outcome outcome = start(folder, {lookThenReturn, lookThenReturn, lookThenReturn},
                                  {{"sub/a.txt", "b.txt", "sub/short.txt"}});

    const QString root = QString::fromStdString(folder.path().string());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].folder, root + "/sub");
    EXPECT_EQ(seen[0].presetName, "a.bin");
    EXPECT_EQ(seen[1].folder, root);
    EXPECT_EQ(seen[1].presetName, "b.bin");
    EXPECT_EQ(seen[2].folder, root + "/sub");
    EXPECT_EQ(outcome.boxTexts,
              std::vector<QString>{"sub/short.txt: Line 1: too short for 16 hex pairs."});
    EXPECT_EQ(test::readFile(folder.file("sub/a.bin")), kLineImage);
    EXPECT_EQ(test::readFile(folder.file("b.bin")), std::string(256, '\0'));
    EXPECT_EQ(test::readFile(folder.file("sub/b.bin")), "another image");
}

// Several files: each in turn; a failure is one box, which names the file, and the run goes on;
// a cancel in a save dialog ends the run. The exit status is 1 when any file failed.
TEST(Form1CommandLine, SeveralFilesInTurn) {
    const QString save = "Save As";
    const QString box = VOREL_APPLICATION_TITLE;
    struct Row {
        const char* name;
        Names arguments;
        std::vector<test::ModalScript::Step> steps;
        std::vector<QString> titles;
        int exitCode;
        Names names;
        Names boxes; // each box's text after the folder's path and "/"
    };
    const Row rows[] = {
        {"both converted",
         {"a.txt", "b.txt"},
         {test::pressReturn, test::pressReturn},
         {save, save},
         0,
         {"a.bin", "a.txt", "b.bin", "b.txt"},
         {}},
        {"the first missing, the second converted",
         {"missing.txt", "b.txt"},
         {test::pressReturn, test::pressReturn},
         {box, save},
         1,
         {"a.txt", "b.bin", "b.txt"},
         {"missing.txt: File not found."}},
        {"the second missing, after the first converted",
         {"a.txt", "missing.txt"},
         {test::pressReturn, test::pressReturn},
         {save, box},
         1,
         {"a.bin", "a.txt", "b.txt"},
         {"missing.txt: File not found."}},
        {"two failures, two boxes told apart",
         {"missing.txt", "short.txt"},
         {test::pressReturn, test::pressReturn, test::pressReturn},
         {box, save, box},
         1,
         {"a.txt", "b.txt", "short.txt"},
         {"missing.txt: File not found.", "short.txt: Line 1: too short for 16 hex pairs."}},
        {"a control character in the name is shown escaped",
         {"new\nline.txt", "b.txt"},
         {test::pressReturn, test::pressReturn},
         {box, save},
         1,
         {"a.txt", "b.bin", "b.txt"},
         {"new\\nline.txt: File not found."}},
        // Guards against a dump of the run replaced by the image of another before its turn.
        {"another file of the run typed into a save dialog is refused, and the run goes on",
         {"a.txt", "b.txt"},
         {[](QWidget* dialog) { test::typeNameAndReturn(dialog, "b.txt"); }, test::pressReturn,
          test::pressReturn},
         {save, box, save},
         1,
         {"a.txt", "b.bin", "b.txt"},
         {"b.txt: An INPUT of this run; not replaced."}},
        {"a cancel in the first save dialog ends the run",
         {"a.txt", "b.txt"},
         {test::pressEscape},
         {save},
         0,
         {"a.txt", "b.txt"},
         {}},
        {"a cancel after a failure keeps exit status 1",
         {"missing.txt", "a.txt", "b.txt"},
         {test::pressReturn, test::pressEscape},
         {box, save},
         1,
         {"a.txt", "b.txt"},
         {"missing.txt: File not found."}},
        {"the image of the first stays after a cancel",
         {"a.txt", "b.txt"},
         {test::pressReturn, test::pressEscape},
         {save, save},
         0,
         {"a.bin", "a.txt", "b.txt"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        test::writeFile(folder.file("a.txt"), kLine);
        test::writeFile(folder.file("b.txt"), "STE\r\n");
        if (std::find(row.arguments.begin(), row.arguments.end(), "short.txt") !=
            row.arguments.end())
            test::writeFile(folder.file("short.txt"), "00 01\r\n");
        test::StartWith with;
        for (const std::string& name : row.arguments)
            with.arguments.push_back(folder.file(name));
        const Outcome outcome = start(folder, row.steps, std::move(with));
        EXPECT_EQ(outcome.titles, row.titles);
        EXPECT_EQ(outcome.unexpected, 0);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        EXPECT_EQ(outcome.names, row.names);
        std::vector<QString> boxes;
        for (const std::string& text : row.boxes)
            boxes.push_back(QString::fromStdString(folder.file(text)));
        EXPECT_EQ(outcome.boxTexts, boxes);
        for (const std::string& name : outcome.names) {
            if (name == "a.bin") {
                EXPECT_EQ(test::readFile(folder.file(name)), kLineImage);
            }
            if (name == "b.bin") {
                EXPECT_EQ(test::readFile(folder.file(name)), std::string(256, '\0'));
            }
        }
    }
}

// A start with one file shows the message alone, as a box after the open dialog does: the name is
// added only where boxes of several files are to be told apart.
TEST(Form1CommandLine, OneFileShowsTheMessageAlone) {
    struct Row {
        const char* name;
        const char* file;
        const char* contents; // nullptr: no such file
        const char* box;
    };
    const Row rows[] = {
        {"a missing file", "missing.txt", nullptr, "File not found."},
        {"a short line", "short.txt", "00 01\r\n", "Line 1: too short for 16 hex pairs."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        if (row.contents)
            test::writeFile(folder.file(row.file), row.contents);
        std::vector<test::ModalScript::Step> steps;
        if (row.contents)
            steps.push_back(test::pressReturn);
        const Outcome outcome = start(folder, steps, {{folder.file(row.file)}});
        EXPECT_EQ(outcome.titles.back(), VOREL_APPLICATION_TITLE);
        EXPECT_EQ(outcome.boxTexts, std::vector<QString>{row.box});
        EXPECT_EQ(outcome.exitCode, 1);
    }
}

} // namespace
} // namespace vorel
