#include "platform/Forms.h"
#include "platform/qt/QtText.h"

#include <QMessageBox>

namespace vorel {

// The caption is the window's whole title: Qt appends the application's display name to window
// titles only when one was set, and TApplication sets none.
void showErrorBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, qt::textFromBytes(caption), qt::textFromBytes(text),
                    QMessageBox::Ok);
    // A message quotes file names and dump text; Qt's guess would render "<b>" in them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace vorel
