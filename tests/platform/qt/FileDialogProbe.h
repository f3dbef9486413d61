#pragma once

#include "tests/platform/qt/ModalScript.h"

#include <QComboBox>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <filesystem>

namespace vorel::test {

// The process's current folder for the life of the value, then back as it was.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path before_;
};

// What a file dialog showed when it came up, as the tests compare it.
struct FileDialogSeen {
    QString title;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString shownFilter; // the file type box's text
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    QFileDialog::Options options;
    QString folder;
    QString presetName; // the name field's text
    bool resizable = false;
    Qt::WindowModality modality = Qt::NonModal;
    QSize size;
};

inline FileDialogSeen lookAt(QWidget* window) {
    FileDialogSeen seen;
    auto* dialog = qobject_cast<QFileDialog*>(window);
    if (!dialog) {
        ADD_FAILURE() << "not a QFileDialog: " << window->metaObject()->className();
        return seen;
    }
    seen.title = dialog->windowTitle();
    seen.nameFilters = dialog->nameFilters();
    seen.selectedNameFilter = dialog->selectedNameFilter();
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        seen.shownFilter = types->currentText();
    seen.defaultSuffix = dialog->defaultSuffix();
    seen.acceptMode = dialog->acceptMode();
    seen.fileMode = dialog->fileMode();
    seen.options = dialog->options();
    seen.folder = dialog->directory().absolutePath();
    if (QLineEdit* field = fileNameField(dialog))
        seen.presetName = field->text();
    seen.resizable = dialog->isSizeGripEnabled();
    seen.modality = dialog->windowModality();
    seen.size = dialog->size();
    return seen;
}

// Runs `execute` with a script that looks at the one dialog it shows and then takes `answer`.
template <class Execute>
FileDialogSeen lookThenAnswer(Execute execute, std::function<void(QWidget*)> answer,
                              bool expectedResult) {
    FileDialogSeen seen;
    ModalScript script({[&](QWidget* window) {
        seen = lookAt(window);
        answer(window);
    }});
    EXPECT_EQ(execute(), expectedResult);
    EXPECT_EQ(script.titles().size(), 1u) << "a dialog or a question too many";
    EXPECT_EQ(script.unexpected(), 0);
    return seen;
}

} // namespace vorel::test
