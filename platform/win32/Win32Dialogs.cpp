// TOpenDialog, TSaveDialog and the error box on Win32: the common file dialogs and MessageBoxA.

#include "platform/Error.h"
#include "platform/Forms.h"

#include <cstdio>
#include <vector>

// <windows.h> before the headers that build on it.
#include <windows.h>

#include <commdlg.h>

namespace vorel {

namespace {

// "Name|pattern|Name|pattern" as the dialogs take it: each part ended by a NUL, and the list by a
// second NUL.
std::string filterList(const std::string& filter) {
    std::string list = filter;
    for (char& c : list)
        if (c == '|')
            c = '\0';
    list += '\0';
    list += '\0';
    return list;
}

const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

using ShowDialog = BOOL(WINAPI*)(OPENFILENAMEA*);

bool execute(FileDialogSettings& settings, ShowDialog show) {
    const std::string filter = filterList(settings.Filter);
    // Room for the longest path the system can hand back.
    std::vector<char> file(32768, '\0');
    settings.FileName.copy(file.data(), file.size() - 1);

    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = orNull(settings.InitialDir);
    dialog.lpstrTitle = orNull(settings.Title);
    dialog.lpstrDefExt = orNull(settings.DefaultExt);
    // No OFN_FILEMUSTEXIST and no OFN_OVERWRITEPROMPT: a missing input is reported when the run
    // opens it, and an existing output is replaced without a question.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;

    if (!show(&dialog)) {
        // FALSE is both the user's cancel and a failure; only a failure leaves a code behind.
        const DWORD failure = ::CommDlgExtendedError();
        if (failure == 0)
            return false;
        char message[64];
        std::snprintf(message, sizeof message, "File dialog failed (code 0x%04lX)",
                      static_cast<unsigned long>(failure));
        throw Error(static_cast<int>(failure), message);
    }
    settings.FileName = file.data();
    return true;
}

} // namespace

bool TOpenDialog::Execute() {
    return execute(*this, ::GetOpenFileNameA);
}

bool TSaveDialog::Execute() {
    return execute(*this, ::GetSaveFileNameA);
}

void showErrorBox(const std::string& caption, const std::string& text) {
    ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

} // namespace vorel
