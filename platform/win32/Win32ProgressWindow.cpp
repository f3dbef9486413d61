// TProgressWindow on Win32: a small window of its own class with two labels, a comctl32 progress
// bar and a Cancel button. The conversion runs on the program's one thread, so the window's
// messages are handled from Step(), between two blocks of the dump.
//
// The program declares itself aware of each monitor's DPI, so Windows does not scale the window:
// it is laid out here in units of its own monitor's DPI, with the system's message font for that
// DPI, and laid out again when it moves to a monitor of another DPI (WM_DPICHANGED).

#include "platform/Forms.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace vorel {

namespace {

constexpr wchar_t kClassName[] = L"VorelProgressWindow";
constexpr wchar_t kEllipsis = L'\u2026';
constexpr int kBarSteps = 10000;
// The layout in pixels at 96 dots an inch, the DPI Windows counts logical pixels in.
constexpr int kLogicalDpi = 96;
constexpr int kMargin = 12, kLineGap = 2, kGap = 8, kBarHeight = 18;
constexpr int kButtonWidth = 88, kButtonHeight = 26, kButtonPadding = 24;
constexpr int kBarId = 100, kNameId = 101, kFiguresId = 102;
// A title bar with a close box, no resizing.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

HINSTANCE thisModule() {
    return ::GetModuleHandleW(nullptr);
}

// The DPI functions of Windows 10 (1607 and later), looked up at run time so that the program
// still starts on an older system, where they are missing.
template <class Function> Function user32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

UINT dpiOf(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    if (const auto getDpi = user32Function<GetDpiForWindow>("GetDpiForWindow"))
        if (const UINT dpi = getDpi(window))
            return dpi;
    // Older systems have one DPI for the whole desktop.
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kLogicalDpi;
}

// The font of message boxes, at `dpi`. SystemParametersInfoW alone gives it at the DPI the
// system started with, which is another monitor's in a mixed set-up.
HFONT messageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    const auto forDpi = user32Function<ForDpi>("SystemParametersInfoForDpi");
    const BOOL got =
        forDpi ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
               : ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return got ? ::CreateFontIndirectW(&metrics.lfMessageFont) : nullptr;
}

RECT frameFor(int width, int height, UINT dpi) {
    RECT frame = {0, 0, width, height};
    using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    if (const auto forDpi = user32Function<ForDpi>("AdjustWindowRectExForDpi"))
        forDpi(&frame, kStyle, FALSE, kExtendedStyle, dpi);
    else
        ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
    return frame;
}

RECT workAreaOf(HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return monitor.rcWork;
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

int textWidth(HDC dc, const std::wstring& text) {
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// `text` cut in the middle, an ellipsis in place of what is left out, so that it fits `width`
// in the font selected into `dc`: a long name keeps its beginning and its end (the extension).
std::wstring fitted(HDC dc, const std::wstring& text, int width) {
    if (textWidth(dc, text) <= width)
        return text;
    const auto cut = [&](std::size_t kept) {
        std::size_t head = (kept + 1) / 2;
        std::size_t tail = kept - head;
        // Never half of a surrogate pair on either side of the ellipsis.
        if (head > 0 && IS_HIGH_SURROGATE(text[head - 1]))
            --head;
        if (tail > 0 && IS_LOW_SURROGATE(text[text.size() - tail]))
            --tail;
        return text.substr(0, head) + kEllipsis + text.substr(text.size() - tail);
    };
    // The most characters kept that still fit.
    std::size_t low = 0, high = text.size() - 1;
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (textWidth(dc, cut(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return cut(low);
}

} // namespace

struct TProgressWindow::Native {
    TProgressWindow* owner = nullptr;
    HWND window = nullptr;
    HWND name = nullptr;
    HWND figures = nullptr;
    HWND bar = nullptr;
    HWND button = nullptr;
    HFONT font = nullptr;
    std::wstring text;   // Text, before it is cut to fit
    bool moving = false; // the bar in marquee mode

    void cancel() { owner->cancelRequested_ = true; }
    void layOut();
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Sizes and places every control for the window's DPI, in its font for that DPI, and sizes the
// window around them: kLogicalWidth logical pixels wide, or the monitor's working area if that is
// narrower. The height follows from the font.
void TProgressWindow::Native::layOut() {
    const UINT dpi = dpiOf(window);
    const auto scaled = [dpi](int pixels) {
        return ::MulDiv(pixels, static_cast<int>(dpi), kLogicalDpi);
    };

    if (const HFONT newFont = messageFont(dpi)) {
        for (const HWND control : {name, figures, button})
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(newFont), FALSE);
        if (font)
            ::DeleteObject(font);
        font = newFont;
    }
    const HDC dc = ::GetDC(window);
    const HGDIOBJ previous = font ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight;
    const int cancelWidth = textWidth(dc, L"Cancel");

    const RECT work = workAreaOf(window);
    const RECT border = frameFor(0, 0, dpi);
    const int most = (work.right - work.left) - (border.right - border.left);
    const int width = std::min(scaled(TProgressWindow::kLogicalWidth), most);
    const int margin = scaled(kMargin);
    const int inner = width - 2 * margin;

    int y = margin;
    ::MoveWindow(name, margin, y, inner, lineHeight, FALSE);
    ::SetWindowTextW(name, fitted(dc, text, inner).c_str());
    y += lineHeight + scaled(kLineGap);
    ::MoveWindow(figures, margin, y, inner, lineHeight, FALSE);
    y += lineHeight + scaled(kGap);
    ::MoveWindow(bar, margin, y, inner, scaled(kBarHeight), FALSE);
    y += scaled(kBarHeight) + scaled(kMargin);
    const int buttonWidth = std::max(scaled(kButtonWidth), cancelWidth + scaled(kButtonPadding));
    const int buttonHeight = std::max(scaled(kButtonHeight), lineHeight + scaled(kGap));
    ::MoveWindow(button, width - margin - buttonWidth, y, buttonWidth, buttonHeight, FALSE);
    y += buttonHeight + margin;

    if (previous)
        ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);

    const RECT frame = frameFor(width, y, dpi);
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window, nullptr, TRUE);
}

// The Cancel button, Escape (IsDialogMessageW turns it into IDCANCEL) and the close box all ask
// the conversion to stop; Enter (IDOK) does not. The window itself stays until the conversion
// has stopped.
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
    // Moved to a monitor of another DPI: the place Windows suggests, the layout of that DPI.
    if (native && message == WM_DPICHANGED && native->button) {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        native->layOut();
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

    // Made hidden on the primary monitor, laid out for its DPI, then centred in its working area.
    const HWND window =
        ::CreateWindowExW(kExtendedStyle, kClassName, toUtf16ForDisplay(Caption).c_str(), kStyle, 0,
                          0, 0, 0, nullptr, nullptr, thisModule(), native_.get());
    if (!window)
        return; // no window: the conversion goes on without one
    native_->window = window;

    const auto child = [&](const wchar_t* className, const wchar_t* text, DWORD style, int id) {
        return ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                 window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 thisModule(), nullptr);
    };
    native_->text = toUtf16ForDisplay(Text);
    native_->name = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kNameId);
    native_->figures = child(L"STATIC", toUtf16ForDisplay(figures_).c_str(),
                             SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kFiguresId);
    native_->bar = child(PROGRESS_CLASSW, L"", PBS_SMOOTH, kBarId);
    ::SendMessageW(native_->bar, PBM_SETRANGE32, 0, kBarSteps);
    // The program's one word of its own in the window, in English as all its texts are.
    // No default button: Enter, which IsDialogMessageW sends to a default button, must not stop
    // the conversion (a key held a moment too long after the save dialog's would).
    native_->button = child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    native_->layOut();

    RECT frame = {};
    ::GetWindowRect(window, &frame);
    const RECT work = workAreaOf(window);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(window, nullptr, work.left + std::max(0L, (work.right - work.left - width) / 2),
                   work.top + std::max(0L, (work.bottom - work.top - height) / 2), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetForegroundWindow(window);
    ::UpdateWindow(window);
}

void TProgressWindow::showFiguresNative() {
    if (native_->figures)
        ::SetWindowTextW(native_->figures, toUtf16ForDisplay(figures_).c_str());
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
