// TOpenDialog, TSaveDialog and the error box on Win32: the common file dialogs and MessageBoxW.
// The wide functions: the 8-bit ones hand back a name outside the code page as a lookalike.

#include "platform/Error.h"
#include "platform/Forms.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Path.h"

#include <cstdio>
#include <string>
#include <vector>

// <windows.h> before the headers that build on it.
#include <windows.h>

#include <commdlg.h>

namespace vorel {

namespace {

// "Name|pattern|Name|pattern" as the dialogs take it: each part ended by a NUL, and the list by a
// second NUL.
std::wstring filterList(const std::string& filter) {
    std::wstring list = toUtf16(filter);
    for (wchar_t& c : list)
        if (c == L'|')
            c = L'\0';
    list += L'\0';
    list += L'\0';
    return list;
}

const wchar_t* orNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

// What the name field starts with: FileName as a full path (a bare name taken in InitialDir or
// else in the current folder), so that the dialog opens in its folder. Windows 7 and later open
// a dialog in the folder it was last used in rather than in lpstrInitialDir, but never elsewhere
// than the folder of a full path in lpstrFile. The common dialogs take no path of MAX_PATH
// characters or more: Wine's crashes on a start folder that long, and given the folder's short
// 8.3 name it opens there but answers OK with FALSE and no error code, which is the user's cancel
// by the dialogs' contract. So a path that long is refused before any dialog opens.
std::wstring presetPath(const FileDialogSettings& settings) {
    if (settings.FileName.empty())
        return {};
    std::wstring name = toUtf16(settings.FileName);
    if (!settings.InitialDir.empty() && name.find_first_of(L"\\/:") == std::wstring::npos) {
        std::wstring folder = toUtf16(settings.InitialDir);
        if (folder.back() != L'\\' && folder.back() != L'/')
            folder += L'\\';
        name = folder + name;
    }
    const std::wstring full = fullPathAsShown(name);
    if (full.size() < MAX_PATH)
        return full;
    throw Error(code::kFilenameTooLong,
                "The file dialog cannot show a path of " + std::to_string(full.size()) +
                    " characters (" + std::to_string(MAX_PATH - 1) +
                    " at most); vorel-convert converts it",
                settings.FileName);
}

using ShowDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

bool execute(FileDialogSettings& settings, ShowDialog show) {
    const std::wstring filter = filterList(settings.Filter);
    const std::wstring initialDir = toUtf16(settings.InitialDir);
    const std::wstring title = toUtf16(settings.Title);
    const std::wstring defaultExt = toUtf16(settings.DefaultExt);
    // Room for the longest path the system can hand back.
    std::vector<wchar_t> file(32768, L'\0');
    presetPath(settings).copy(file.data(), file.size() - 1);

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = orNull(initialDir);
    dialog.lpstrTitle = orNull(title);
    dialog.lpstrDefExt = orNull(defaultExt);
    // No OFN_FILEMUSTEXIST and no OFN_OVERWRITEPROMPT: a missing input is reported when the run
    // opens it, and an existing output is replaced without a question. OFN_NOCHANGEDIR: otherwise
    // the dialog makes the chosen file's folder the current one, and a relative name read after it
    // would name another file.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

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
    // A name with an unpaired surrogate, which NTFS allows, fails here as "Invalid filename".
    settings.FileName = toUtf8(file.data());
    return true;
}

} // namespace

bool TOpenDialog::Execute() {
    return execute(*this, ::GetOpenFileNameW);
}

bool TSaveDialog::Execute() {
    return execute(*this, ::GetSaveFileNameW);
}

void showErrorBox(const std::string& caption, const std::string& text) {
    ::MessageBoxW(nullptr, toUtf16ForDisplay(text).c_str(), toUtf16ForDisplay(caption).c_str(),
                  MB_ICONERROR | MB_OK);
}

void showInformationBox(const std::string& caption, const std::string& text) {
    ::MessageBoxW(nullptr, toUtf16ForDisplay(text).c_str(), toUtf16ForDisplay(caption).c_str(),
                  MB_ICONINFORMATION | MB_OK);
}

} // namespace vorel
