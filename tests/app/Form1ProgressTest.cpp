#include "conversion/TextInput.h"
#include "platform/qt/QtTitleWidth.h"
#include "tests/app/ProgramStart.h"
#include "tests/app/SlowFileSystem.h"

#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vorel {
namespace {

using test::kLine;
using test::Names;
using test::Outcome;
using test::start;

// The reader takes the start of a dump in one go, to settle its form, before it hands on the
// first block: that much arrives at once, and the rest slowly, four lines a read.
constexpr std::uint64_t kAtOnce = 3 + kFormWindow;
constexpr int kLines = 2000;
constexpr std::size_t kPiece = 4 * 67;

std::string dumpOf(int lines) {
    std::string dump;
    for (int i = 0; i < lines; ++i)
        dump += kLine;
    return dump;
}

struct WindowSeen {
    bool isProgressWindow = false;
    QString title;
    QString text;
    int labelWidth = 0;
    QFont labelFont;
    int maximum = -1;
    int value = -1;
    bool hasCancelButton = false;
    int width = 0;
};

// The progress window while the dump arrives slowly, looked at, then told to stop as a user
// does; the reads begun after that are counted, not the time.
struct Cancelled {
    Outcome outcome;
    WindowSeen seen;
    int readsAtCancel = -1;
    std::uint64_t bytesAtCancel = 0;
    int readsInAll = -1;
};

Cancelled cancelInMidRun(const std::function<void(QProgressDialog*)>& stop, bool sizeKnown,
                         const std::string& name = "board") {
    test::TempFolder folder;
    test::writeFile(folder.file(name + ".txt"), dumpOf(kLines));
    test::writeFile(folder.file(name + ".bin"), "the old image");

    Cancelled result;
    test::SlowFeed feed{kPiece, sizeKnown, kAtOnce};
    test::StartWith with{{folder.file(name + ".txt")},
                         std::make_unique<test::SlowFileSystem>(feed),
                         std::chrono::milliseconds(0)};
    result.outcome = start(folder,
                           {test::pressReturn,
                            [&](QWidget* window) {
                                auto* dialog = qobject_cast<QProgressDialog*>(window);
                                result.seen.isProgressWindow = dialog != nullptr;
                                if (!dialog) {
                                    feed.released = true;
                                    return;
                                }
                                result.seen.title = dialog->windowTitle();
                                if (auto* label = dialog->findChild<QLabel*>()) {
                                    result.seen.text = label->text();
                                    result.seen.labelWidth = label->contentsRect().width();
                                    result.seen.labelFont = label->font();
                                }
                                result.seen.maximum = dialog->maximum();
                                result.seen.value = dialog->value();
                                result.seen.hasCancelButton =
                                    dialog->findChild<QPushButton*>() != nullptr;
                                result.seen.width = dialog->width();
                                result.readsAtCancel = feed.readsStarted;
                                result.bytesAtCancel = feed.bytesHandedOut;
                                stop(dialog);
                                feed.released = true;
                            }},
                           std::move(with));
    result.readsInAll = feed.readsStarted;
    // Whatever the stop, the old image stays and no temporary file is left beside it.
    EXPECT_EQ(result.outcome.names, (Names{name + ".bin", name + ".txt"}));
    EXPECT_EQ(test::readFile(folder.file(name + ".bin")), "the old image");
    return result;
}

// The figures line as the command line shows it: bytes, of the total with a percentage when the
// size is known, and the speed.
QRegularExpression figuresLine(bool sizeKnown) {
    const QString size = QStringLiteral("[0-9]+(\\.[0-9])? (B|KiB|MiB|GiB)");
    return QRegularExpression("^" + size +
                              (sizeKnown ? " of " + size + " \\([0-9]+%\\)" : QString()) + ", " +
                              size + "/s$");
}

TEST(Form1Progress, ASlowConversionShowsTheWindowAndStopsAtTheNextStep) {
    struct Row {
        const char* name;
        std::function<void(QProgressDialog*)> stop;
        bool sizeKnown;
    };
    const Row rows[] = {
        {"the Cancel button",
         [](QProgressDialog* dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
         },
         true},
        {"Escape", test::pressEscape, true},
        {"closing the window", [](QProgressDialog* dialog) { dialog->close(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Cancelled run = cancelInMidRun(row.stop, row.sizeKnown);
        ASSERT_TRUE(run.seen.isProgressWindow);
        EXPECT_EQ(run.seen.title, VOREL_APPLICATION_TITLE);
        const QStringList lines = run.seen.text.split(u'\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "Reading board.txt");
        EXPECT_TRUE(figuresLine(row.sizeKnown).match(lines[1]).hasMatch())
            << lines[1].toStdString();
        EXPECT_TRUE(run.seen.hasCancelButton);
        EXPECT_GE(run.seen.width, qt::widthForTitle(VOREL_APPLICATION_TITLE))
            << "a window manager would cut the title short";
        EXPECT_EQ(run.seen.width, TProgressWindow::kLogicalWidth);
        if (row.sizeKnown) {
            // The bar shows a share of the dump read so far, the one the figures show.
            ASSERT_GT(run.seen.maximum, 0);
            EXPECT_GT(run.seen.value, 0);
            EXPECT_LE(run.seen.value, static_cast<int>(run.seen.maximum * run.bytesAtCancel /
                                                       (kLines * kLine.size())));
            const QRegularExpressionMatch percent =
                QRegularExpression("\\(([0-9]+)%\\)").match(lines[1]);
            ASSERT_TRUE(percent.hasMatch());
            EXPECT_EQ(percent.captured(1).toInt(), run.seen.value * 100 / run.seen.maximum);
        } else {
            EXPECT_EQ(run.seen.maximum, 0) << "a moving bar while the size is unknown";
        }
        // The read under way when the user stopped finishes; no other one begins.
        EXPECT_EQ(run.readsInAll, run.readsAtCancel);
        EXPECT_LT(run.bytesAtCancel, kLines * kLine.size());
        // A cancel, not an error: no box, exit status 0.
        EXPECT_EQ(run.outcome.titles.size(), 2u);
        EXPECT_EQ(run.outcome.unexpected, 0);
        EXPECT_EQ(run.outcome.exitCode, 0);
        EXPECT_FALSE(run.outcome.windowLeftVisible);
    }
}

// Guards against a second Enter (a key held a moment too long after the save dialog's) that
// stopped the conversion without a word, with no image: Cancel was the window's default button.
// Enter, on the window or on its Cancel button, where the keyboard is, leaves the run going.
TEST(Form1Progress, EnterLeavesTheRunGoing) {
    test::TempFolder folder;
    test::writeFile(folder.file("board.txt"), dumpOf(kLines));
    test::SlowFeed feed{kPiece, true, kAtOnce};
    test::StartWith with{{folder.file("board.txt")},
                         std::make_unique<test::SlowFileSystem>(feed),
                         std::chrono::milliseconds(0)};
    bool cancelButtonSeen = false;
    const Outcome outcome = start(folder,
                                  {test::pressReturn,
                                   [&](QWidget* window) {
                                       QTest::keyClick(window, Qt::Key_Return);
                                       QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
                                       if (auto* button = window->findChild<QPushButton*>()) {
                                           cancelButtonSeen = true;
                                           QTest::keyClick(button, Qt::Key_Return);
                                       }
                                       feed.released = true;
                                   }},
                                  std::move(with));
    EXPECT_TRUE(cancelButtonSeen);
    EXPECT_EQ(outcome.titles, (std::vector<QString>{"Save As", VOREL_APPLICATION_TITLE}));
    EXPECT_EQ(outcome.unexpected, 0);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.names, (Names{"board.bin", "board.txt"}));
    std::string image;
    for (int i = 0; i < kLines; ++i)
        image += test::kLineImage;
    const std::string written = test::readFile(folder.file("board.bin"));
    EXPECT_EQ(written.size(), image.size());
    EXPECT_TRUE(written == image) << "the image of the whole dump";
    EXPECT_FALSE(outcome.windowLeftVisible);
}

// Guards against a window that grew with its file's name until Cancel was off the screen: the
// name is cut in the middle, keeping its beginning and its end, and the window keeps its width.
TEST(Form1Progress, ALongNameIsCutInTheMiddleToTheWindowsWidth) {
    const std::string name = "start-of-a-long-name-" + std::string(190, 'x') + "-end";
    const Cancelled run = cancelInMidRun(test::pressEscape, true, name);
    ASSERT_TRUE(run.seen.isProgressWindow);
    EXPECT_EQ(run.seen.width, TProgressWindow::kLogicalWidth);
    const QString line = run.seen.text.split(u'\n').front();
    EXPECT_TRUE(line.startsWith("Reading start-of-a-long")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("x-end.txt")) << line.toStdString();
    EXPECT_TRUE(line.contains(QChar(0x2026))) << "an ellipsis where the middle was";
    EXPECT_LE(QFontMetrics(run.seen.labelFont).horizontalAdvance(line), run.seen.labelWidth);
}

// A cancel in the progress window ends the whole run, as one in a save dialog does; a file that
// failed before it still makes the exit status 1.
TEST(Form1Progress, ACancelEndsTheRun) {
    test::TempFolder folder;
    test::writeFile(folder.file("a.txt"), dumpOf(kLines));
    test::writeFile(folder.file("b.txt"), kLine);
    test::SlowFeed feed{kPiece, true, kAtOnce};
    test::StartWith with{{folder.file("missing.txt"), folder.file("a.txt"), folder.file("b.txt")},
                         std::make_unique<test::SlowFileSystem>(feed),
                         std::chrono::milliseconds(0)};
    const Outcome outcome = start(folder,
                                  {test::pressReturn, test::pressReturn,
                                   [&](QWidget* window) {
                                       test::pressEscape(window);
                                       feed.released = true;
                                   }},
                                  std::move(with));
    EXPECT_EQ(outcome.titles,
              (std::vector<QString>{VOREL_APPLICATION_TITLE, "Save As", VOREL_APPLICATION_TITLE}));
    EXPECT_EQ(outcome.unexpected, 0);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.names, (Names{"a.txt", "b.txt"}));
}

// A conversion quicker than the delay never shows the window.
TEST(Form1Progress, AFastConversionShowsNoWindow) {
    test::TempFolder folder;
    test::writeFile(folder.file("board.txt"), kLine);
    const Outcome outcome = start(folder, {test::pressReturn}, {{folder.file("board.txt")}});
    EXPECT_EQ(outcome.titles, std::vector<QString>{"Save As"});
    EXPECT_EQ(outcome.unexpected, 0);
    EXPECT_EQ(outcome.names, (Names{"board.bin", "board.txt"}));
}

} // namespace
} // namespace vorel
