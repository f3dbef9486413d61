#include "platform/Forms.h"
#include "tests/platform/qt/ModalScript.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel {
namespace {

struct BoxSeen {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText; // what the box's label holds, as it renders it
    Qt::TextFormat labelFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    bool hasWindowIcon = false;
    int width = 0;
};

BoxSeen showAndLook(const std::string& caption, const std::string& text) {
    BoxSeen seen;
    test::ModalScript script({[&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelText = label->text();
            seen.labelFormat = label->textFormat();
        }
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.buttonCount = static_cast<int>(box->buttons().size());
        seen.hasWindowIcon = !box->windowIcon().isNull();
        seen.width = box->width();
        test::pressReturn(box);
    }});
    showErrorBox(caption, text);
    EXPECT_EQ(script.titles().size(), 1u);
    EXPECT_EQ(script.unexpected(), 0);
    return seen;
}

TEST(QtErrorBox, IsACriticalBoxWithOneOkButtonAndTheCaptionAsItsWholeTitle) {
    const BoxSeen seen = showAndLook("Vorel converter", "File not found.");
    EXPECT_EQ(seen.title, "Vorel converter");
    EXPECT_EQ(seen.text, "File not found.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.buttonCount, 1);
    // The program's icon is on every window.
    EXPECT_TRUE(seen.hasWindowIcon);
}

// Guards against an icon scaled from one size: each size a desktop asks for has its own picture.
TEST(ProgramIcon, CarriesAPictureForEverySizeAndThe32By32OneIn16Colours) {
    const QIcon icon = QApplication::windowIcon();
    QList<QSize> expected;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        expected << QSize(size, size);
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, expected);

    const QImage small = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
}

// Guards against a box sized to its text alone, whose title a window manager cuts short: the box
// is as wide as its title in the title bar's font, with room for the bar's buttons.
TEST(QtErrorBox, IsWideEnoughForItsTitle) {
    const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    for (const std::string caption :
         {"Vorel converter", "Vorel converter: a caption far longer than its short message"}) {
        SCOPED_TRACE(caption);
        const BoxSeen seen = showAndLook(caption, "Disk full.");
        EXPECT_GE(seen.width, titleFont.horizontalAdvance(QString::fromStdString(caption)) + 100);
    }
}

// Guards against Qt's guess at rich text: a message quoting dump text must show "<b>" as typed.
TEST(QtErrorBox, ShowsMarkupInTheMessageAsPlainText) {
    const std::string text = "Line 3: <b>not</b> &amp; a <br>dump.";
    const BoxSeen seen = showAndLook("Vorel converter", text);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.labelFormat, Qt::PlainText);
    EXPECT_EQ(seen.labelText, QString::fromStdString(text));
}

TEST(QtErrorBox, KeepsNonAsciiTextIntact) {
    const BoxSeen seen = showAndLook("Vorel converter", "Файл: /tmp/дамп.txt");
    EXPECT_EQ(seen.text, QString::fromUtf8("Файл: /tmp/дамп.txt"));
}

} // namespace
} // namespace vorel
