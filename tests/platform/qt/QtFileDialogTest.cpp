#include "platform/Forms.h"
#include "tests/platform/qt/FileDialogProbe.h"
#include "tests/support/TempFolder.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vorel {
namespace {

using test::FileDialogSeen;

enum class Kind { Open, Save };

// Executes a dialog of either kind with the given settings and copies back what it returns.
bool execute(Kind kind, FileDialogSettings& settings) {
    if (kind == Kind::Open) {
        TOpenDialog dialog;
        static_cast<FileDialogSettings&>(dialog) = settings;
        const bool chosen = dialog.Execute();
        settings = dialog;
        return chosen;
    }
    TSaveDialog dialog;
    static_cast<FileDialogSettings&>(dialog) = settings;
    const bool chosen = dialog.Execute();
    settings = dialog;
    return chosen;
}

QString path(const test::TempFolder& folder, const std::string& name) {
    return QString::fromStdString(folder.file(name));
}

TEST(QtFileDialog, FilterEntriesBecomeNameFiltersWithTheFirstSelected) {
    FileDialogSettings settings;
    settings.Filter = "Dumps|*.txt;*.hex|All|*.*";
    const FileDialogSeen seen = test::lookThenAnswer([&] { return execute(Kind::Open, settings); },
                                                     test::pressEscape, false);
    // "*.*" means every file where such filters come from; Qt would hide names without a dot.
    EXPECT_EQ(seen.nameFilters, QStringList({"Dumps (*.txt *.hex)", "All (*)"}));
    EXPECT_EQ(seen.selectedNameFilter, "Dumps (*.txt *.hex)");
    EXPECT_EQ(seen.shownFilter, "Dumps (*.txt *.hex)");
}

TEST(QtFileDialog, IsQtsOwnResizableApplicationModalDialog) {
    for (Kind kind : {Kind::Open, Kind::Save}) {
        SCOPED_TRACE(kind == Kind::Open ? "open" : "save");
        FileDialogSettings settings;
        const FileDialogSeen seen =
            test::lookThenAnswer([&] { return execute(kind, settings); }, test::pressEscape, false);
        EXPECT_TRUE(seen.options.testFlag(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(seen.resizable);
        EXPECT_EQ(seen.modality, Qt::ApplicationModal);
        EXPECT_EQ(seen.acceptMode,
                  kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Open accepts a name that does not exist; the run reports it when it opens the file.
        EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
    }
}

// Guards against Qt's own size for its dialog and its columns, which cut a file's type and date
// short ("pla...ent", "14 Dec...:12:14"): the dialog opens at 800 x 500 (the test's screen,
// 800 x 600, has room for it), and once the folder is read, the columns of size, type and date
// are as wide as what they show. (The offscreen platform's font is small enough for Qt's own
// widths; the desktop test's screenshot of the open dialog shows them on a real X server.)
TEST(QtFileDialog, OpensLargeEnoughToShowItsColumnsWhole) {
    for (Kind kind : {Kind::Open, Kind::Save}) {
        SCOPED_TRACE(kind == Kind::Open ? "open" : "save");
        test::TempFolder folder;
        test::writeFile(folder.file("board.txt"), "STE\r\n");
        FileDialogSettings settings;
        settings.InitialDir = folder.path().string();
        bool listed = false;
        std::vector<int> shortBy;
        const FileDialogSeen seen = test::lookThenAnswer(
            [&] { return execute(kind, settings); },
            [&](QWidget* dialog) {
                auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                listed = view && QTest::qWaitFor([&] {
                             return view->model()->rowCount(view->rootIndex()) > 0;
                         });
                if (listed) {
                    QCoreApplication::processEvents();
                    const QModelIndex file = view->model()->index(0, 0, view->rootIndex());
                    const QFontMetrics metrics(view->font());
                    for (int column = 1; column < view->header()->count(); ++column) {
                        const QString text = file.siblingAtColumn(column).data().toString();
                        shortBy.push_back(std::max(0, metrics.horizontalAdvance(text) -
                                                          view->header()->sectionSize(column)));
                    }
                }
                test::pressEscape(dialog);
            },
            false);
        EXPECT_EQ(seen.size, QSize(800, 500));
        ASSERT_TRUE(listed) << "the folder was never listed";
        EXPECT_EQ(shortBy, std::vector<int>(shortBy.size(), 0));
        EXPECT_FALSE(shortBy.empty());
    }
}

TEST(QtFileDialog, TitleIsTheSettingOrElseQtsOwnCaption) {
    FileDialogSettings titled;
    titled.Title = "Open file";
    EXPECT_EQ(
        test::lookThenAnswer([&] { return execute(Kind::Open, titled); }, test::pressEscape, false)
            .title,
        "Open file");
    FileDialogSettings untitled;
    EXPECT_EQ(test::lookThenAnswer([&] { return execute(Kind::Save, untitled); }, test::pressEscape,
                                   false)
                  .title,
              "Save As");
}

TEST(QtFileDialog, StartsInTheInitialFolderWithTheNamePreset) {
    test::TempFolder folder;
    FileDialogSettings settings;
    settings.InitialDir = folder.path().string() + "/";
    settings.FileName = "board.bin";
    const FileDialogSeen seen = test::lookThenAnswer([&] { return execute(Kind::Save, settings); },
                                                     test::pressReturn, true);
    EXPECT_EQ(seen.folder, QString::fromStdString(folder.path().string()));
    EXPECT_EQ(seen.presetName, "board.bin");
    EXPECT_EQ(settings.FileName, folder.file("board.bin"));
}

// Guards against a preset name without a full path, with which Qt's dialog opened in the folder
// the process last used a dialog in: after a save in one folder, the next proposed its name there.
TEST(QtFileDialog, APresetNameOpensInItsOwnFolderNotTheLastUsedOne) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    const QString root = QString::fromStdString(folder.path().string());
    struct Row {
        const char* name;
        std::string fileName;
        QString expectedFolder;
    };
    const Row rows[] = {
        {"a bare name: the current folder", "b.bin", root},
        {"a relative path: its folder", "sub/b.bin", root + "/sub"},
        {"an absolute path: its folder", folder.file("sub/b.bin"), root + "/sub"},
    };
    const test::InFolder inFolder(folder.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A save elsewhere first, which Qt remembers as the last folder used.
        test::TempFolder elsewhere;
        FileDialogSettings last;
        last.FileName = elsewhere.file("x.bin");
        test::lookThenAnswer([&] { return execute(Kind::Save, last); }, test::pressReturn, true);

        FileDialogSettings settings;
        settings.FileName = row.fileName;
        const FileDialogSeen seen = test::lookThenAnswer(
            [&] { return execute(Kind::Save, settings); }, test::pressReturn, true);
        EXPECT_EQ(seen.folder, row.expectedFolder);
        EXPECT_EQ(seen.presetName, "b.bin");
        EXPECT_EQ(QString::fromStdString(settings.FileName), row.expectedFolder + "/b.bin");
    }
}

TEST(QtFileDialog, TypedNameWithoutExtensionGetsTheDefault) {
    struct Row {
        const char* name;
        Kind kind;
        const char* typed;
        const char* chosen;
    };
    const Row rows[] = {
        {"open, bare name", Kind::Open, "dump", "dump.txt"},
        {"open, own extension kept", Kind::Open, "dump.hex", "dump.hex"},
        {"save, bare name", Kind::Save, "image", "image.bin"},
        {"save, own extension kept", Kind::Save, "image.img", "image.img"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        FileDialogSettings settings;
        settings.Filter = "Files|*.*";
        settings.DefaultExt = row.kind == Kind::Open ? "txt" : "bin";
        const FileDialogSeen seen = test::lookThenAnswer(
            [&] { return execute(row.kind, settings); },
            [&](QWidget* dialog) { test::typeNameAndReturn(dialog, path(folder, row.typed)); },
            true);
        EXPECT_EQ(seen.defaultSuffix, QString::fromStdString(settings.DefaultExt));
        EXPECT_EQ(settings.FileName, folder.file(row.chosen));
    }
}

// Guards against Qt's overwrite question, which the program never asks.
TEST(QtFileDialog, SaveChoosesAnExistingFileWithoutAQuestion) {
    test::TempFolder folder;
    test::writeFile(folder.file("board.bin"), "old");
    FileDialogSettings settings;
    settings.InitialDir = folder.path().string();
    settings.FileName = "board.bin";
    const FileDialogSeen seen = test::lookThenAnswer([&] { return execute(Kind::Save, settings); },
                                                     test::pressReturn, true);
    EXPECT_TRUE(seen.options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(settings.FileName, folder.file("board.bin"));
}

TEST(QtFileDialog, CancelReturnsFalseAndKeepsTheName) {
    const auto clickCancel = [](QWidget* dialog) {
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Cancel)
            ->click();
    };
    struct Row {
        const char* name;
        Kind kind;
        std::function<void(QWidget*)> cancel;
    };
    const Row rows[] = {
        {"open, Escape", Kind::Open, test::pressEscape},
        {"open, Cancel button", Kind::Open, clickCancel},
        {"save, Escape", Kind::Save, test::pressEscape},
        {"save, Cancel button", Kind::Save, clickCancel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        FileDialogSettings settings;
        settings.InitialDir = folder.path().string();
        settings.FileName = "board.bin";
        test::lookThenAnswer([&] { return execute(row.kind, settings); }, row.cancel, false);
        EXPECT_EQ(settings.FileName, "board.bin");
    }
}

} // namespace
} // namespace vorel
