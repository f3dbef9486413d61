// TProgressWindow on Win32: a small window of its own class with a label, a comctl32 progress
// bar and a Cancel button. The conversion runs on the program's one thread, so the window's
// messages are handled from Step(), between two blocks of the dump.

#include "platform/Forms.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace vorel {

namespace {

constexpr wchar_t kClassName[] = L"VorelProgressWindow";
constexpr int kBarSteps = 10000;
// Client area and layout, in pixels at 96 dots an inch.
constexpr int kWidth = 380, kHeight = 118, kMargin = 12, kLabelHeight = 20, kBarHeight = 18;
constexpr int kButtonWidth = 88, kButtonHeight = 26;
constexpr int kBarId = 100;

HINSTANCE thisModule() {
    return ::GetModuleHandleW(nullptr);
}

} // namespace

struct TProgressWindow::Native {
    TProgressWindow* owner = nullptr;
    HWND window = nullptr;
    HWND bar = nullptr;
    HFONT font = nullptr;
    bool moving = false; // the bar in marquee mode

    void cancel() { owner->cancelRequested_ = true; }
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The Cancel button, Escape (IsDialogMessageW turns it into IDCANCEL) and the close box all ask
// the conversion to stop; the window itself stays until the conversion has stopped.
LRESULT CALLBACK TProgressWindow::Native::procedure(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* native = reinterpret_cast<Native*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (native && ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE)) {
        native->cancel();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TProgressWindow::TProgressWindow() : native_(std::make_unique<Native>()) {
    native_->owner = this;
}

TProgressWindow::~TProgressWindow() {
    if (native_->window)
        ::DestroyWindow(native_->window);
    if (native_->font)
        ::DeleteObject(native_->font);
}

void TProgressWindow::showNative() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass = {};
    if (!::GetClassInfoExW(thisModule(), kClassName, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Native::procedure;
        windowClass.hInstance = thisModule();
        windowClass.hIcon = ::LoadIconW(thisModule(), L"MAINICON");
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        ::RegisterClassExW(&windowClass);
    }

    // A title bar with a close box, no resizing; in the middle of the screen.
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, kWidth, kHeight};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const HWND window = ::CreateWindowExW(
        WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, toUtf16ForDisplay(Caption).c_str(),
        kStyle, left, top, width, height, nullptr, nullptr, thisModule(), native_.get());
    if (!window)
        return; // no window: the conversion goes on without one
    native_->window = window;

    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        native_->font = ::CreateFontIndirectW(&metrics.lfMessageFont);

    const auto child = [&](const wchar_t* className, const std::wstring& text, DWORD style, int x,
                           int y, int w, int h, int id) {
        const HWND control = ::CreateWindowExW(
            0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), thisModule(), nullptr);
        if (control && native_->font)
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(native_->font), FALSE);
        return control;
    };
    const int inner = kWidth - 2 * kMargin;
    child(L"STATIC", toUtf16ForDisplay(Text), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kMargin,
          kMargin, inner, kLabelHeight, 0);
    native_->bar = child(PROGRESS_CLASSW, L"", PBS_SMOOTH, kMargin, kMargin + kLabelHeight + 4,
                         inner, kBarHeight, kBarId);
    ::SendMessageW(native_->bar, PBM_SETRANGE32, 0, kBarSteps);
    child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - kMargin - kButtonWidth,
          kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, IDCANCEL);

    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetForegroundWindow(window);
    ::UpdateWindow(window);
}

// A marquee needs version 6 of the common controls (the program's manifest asks for it); with
// an older one the bar stays empty while the size is unknown.
void TProgressWindow::moveNative(std::uint64_t done, std::optional<std::uint64_t> total) {
    const HWND bar = native_->bar;
    if (!bar)
        return;
    const bool moving = !total || *total == 0;
    if (moving != native_->moving) {
        const LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
        ::SetWindowLongPtrW(bar, GWL_STYLE, moving ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
        ::SendMessageW(bar, PBM_SETMARQUEE, moving ? TRUE : FALSE, 0);
        native_->moving = moving;
    }
    if (!moving) {
        const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(*total));
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(share * kBarSteps), 0);
    }
}

void TProgressWindow::handleMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Not the window's to take: left for whoever runs the program's loop.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (native_->window && ::IsDialogMessageW(native_->window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace vorel
