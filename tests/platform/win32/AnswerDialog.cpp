// Another program for the GUI test: answers a file dialog of the program under test by setting
// the text of its file name box, which xdotool cannot type for every character (it has no key for
// an emoji), and by pressing its default button.
//   vorel_answer_dialog TITLE show        prints the file name box's text (UTF-8)
//   vorel_answer_dialog TITLE set TEXT    puts TEXT there; "{lone}" in TEXT stands for an unpaired
//                                         surrogate, U+D800, which no UTF-8 argument can carry
//   vorel_answer_dialog TITLE ok          presses the default button
//   vorel_answer_dialog TITLE message     prints the text of a message box (UTF-8)
// Waits up to a minute for a dialog with the title TITLE to appear; exit status 1 if none does.

#include <windows.h>

#include <cstdio>
#include <shellapi.h>
#include <string>

namespace {

// The file name box of the common file dialogs (cmb13 in <dlgs.h>): a combo box whose text is
// the edit field's.
constexpr int kFileNameBox = 0x47c;
// The text of a message box.
constexpr int kMessageText = 0xffff;

HWND waitForDialog(const std::wstring& title, int control) {
    for (int attempt = 0; attempt < 1200; ++attempt) {
        if (const HWND dialog = ::FindWindowW(L"#32770", title.c_str()))
            if (::IsWindowVisible(dialog) && ::GetDlgItem(dialog, control))
                return dialog;
        ::Sleep(50);
    }
    return nullptr;
}

std::wstring replaceLone(std::wstring text) {
    const std::wstring marker = L"{lone}";
    for (std::size_t at; (at = text.find(marker)) != std::wstring::npos;)
        text.replace(at, marker.size(), 1, wchar_t(0xD800));
    return text;
}

} // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments || count < 3)
        return 2;
    const std::wstring action = arguments[2];
    const int control = action == L"message" ? kMessageText : kFileNameBox;
    const HWND dialog = waitForDialog(arguments[1], control);
    if (!dialog) {
        std::fputs("no such dialog\n", stderr);
        return 1;
    }
    const HWND box = ::GetDlgItem(dialog, control);
    if (action == L"show" || action == L"message") {
        // Messages, not GetWindowTextW / SetWindowTextW: those do not reach the text of a control
        // in another program.
        wchar_t text[4096] = {};
        ::SendMessageW(box, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
        char bytes[16384] = {};
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
        std::fwrite(bytes, 1, size > 0 ? size - 1 : 0, stdout);
        std::fputc('\n', stdout);
    } else if (action == L"set" && count == 4) {
        const std::wstring text = replaceLone(arguments[3]);
        ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    } else if (action == L"ok") {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    } else {
        return 2;
    }
    return 0;
}
