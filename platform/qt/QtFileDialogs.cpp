#include "platform/Forms.h"
#include "platform/qt/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QTreeView>

namespace vorel {

namespace {

// "Name|*.ext;*.other|..." becomes Qt's "Name (*.ext *.other)". "*.*" is every file to the
// people who write such filters, but Qt matches it literally and would hide names without a
// dot, so it becomes "*".
QStringList nameFilters(const std::string& filter) {
    const QStringList parts = qt::textFromBytes(filter).split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        result << parts[i] + QLatin1String(" (") + patterns.join(u' ') + u')';
    }
    return result;
}

// Qt's own size for its dialog (about 620 x 410) leaves little room for its columns.
constexpr QSize kDialogSize(800, 500);

QSize dialogSize() {
    QSize size = kDialogSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

// The detail view's columns of size, type and date each as wide as what they show (Qt's fixed
// widths cut "plain text document" and the dates short), the names taking the room left.
void fitColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Both dialogs are Qt's own rather than the desktop's (DontUseNativeDialog): the same widget
// on every desktop, and one that tests and scripted runs can drive.
bool execute(FileDialogSettings& settings, QFileDialog::AcceptMode mode) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // AnyFile lets the open dialog accept a name that does not exist: the run reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!settings.Title.empty())
        dialog.setWindowTitle(qt::textFromBytes(settings.Title));

    const QStringList filters = nameFilters(settings.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.front());
    }
    dialog.setDefaultSuffix(qt::textFromBytes(settings.DefaultExt));
    // A name is preset as a full path (a bare one taken in InitialDir or else in the current
    // folder): selectFile opens the dialog in the folder of an absolute path, where with a
    // relative one the dialog stays in the folder the process last used a dialog in.
    const QDir folder(settings.InitialDir.empty()
                          ? QDir::currentPath()
                          : QDir(qt::pathFromBytes(settings.InitialDir)).absolutePath());
    if (!settings.InitialDir.empty())
        dialog.setDirectory(folder);
    if (!settings.FileName.empty())
        dialog.selectFile(
            QDir::cleanPath(folder.absoluteFilePath(qt::pathFromBytes(settings.FileName))));
    dialog.resize(dialogSize());
    fitColumns(dialog);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    settings.FileName = qt::pathToBytes(chosen.front());
    return true;
}

} // namespace

bool TOpenDialog::Execute() {
    return execute(*this, QFileDialog::AcceptOpen);
}

bool TSaveDialog::Execute() {
    return execute(*this, QFileDialog::AcceptSave);
}

} // namespace vorel
