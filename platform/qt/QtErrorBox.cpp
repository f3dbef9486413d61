#include "platform/Forms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTitleWidth.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace vorel {

namespace {

// QMessageBox fixes its own size from its layout's minimum when it is shown, so the title's
// width goes in as a spacer across the layout, not as a minimum width.
void makeRoomForTitle(QMessageBox& box, const QString& title) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(
        new QSpacerItem(qt::widthForTitle(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
}

// The caption is the window's whole title: Qt appends the application's display name to window
// titles only when one was set, and TApplication sets none.
void showBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
    const QString title = qt::textFromBytes(caption);
    QMessageBox box(icon, title, qt::textFromBytes(text), QMessageBox::Ok);
    // A message quotes file names and dump text; Qt's guess would render "<b>" in them as markup.
    box.setTextFormat(Qt::PlainText);
    makeRoomForTitle(box, title);
    box.exec();
}

} // namespace

void showErrorBox(const std::string& caption, const std::string& text) {
    showBox(QMessageBox::Critical, caption, text);
}

void showInformationBox(const std::string& caption, const std::string& text) {
    showBox(QMessageBox::Information, caption, text);
}

} // namespace vorel
