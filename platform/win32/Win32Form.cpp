// TForm and TApplication on Win32: the form is a real top-level window of its own class, created
// hidden; its OnCreate runs while the window handles WM_CREATE.

#include "platform/Error.h"
#include "platform/Forms.h"
#include "platform/win32/WideText.h"

#include <utility>
#include <windows.h>

namespace vorel {

namespace {

// What the window procedure needs of a form while it is being created.
struct Creation {
    TForm* form = nullptr;
    HWND window = nullptr;
    HFONT font = nullptr;
    // What OnCreate threw: an exception must not unwind through the system's code that called the
    // window procedure, so it waits here until CreateWindowExW has returned.
    std::exception_ptr pending;
};

// The font of the stored description: the form answers WM_GETFONT with it.
void createFont(Creation& creation) {
    const FormDescription& description = creation.form->description();
    creation.font =
        ::CreateFontW(-description.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      FIXED_PITCH | FF_MODERN, toUtf16ForDisplay(description.fontName).c_str());
}

void raiseOnCreate(Creation& creation) {
    try {
        if (creation.form->OnCreate)
            creation.form->OnCreate();
    } catch (...) {
        creation.pending = std::current_exception();
    }
}

HINSTANCE thisModule() {
    return ::GetModuleHandleW(nullptr);
}

// The program's icon (the resource MAINICON) at the size the system asks for, or none in a
// program without it, such as a test.
HICON programIcon(int sizeMetric) {
    const int size = ::GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(
        ::LoadImageW(thisModule(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// The hidden window carries the program's icon, so that the taskbar shows it rather than a
// generic one while the dialogs are open.
void setIcons(HWND window) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(programIcon(SM_CXICON)));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(programIcon(SM_CXSMICON)));
}

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    } else if (message == WM_CREATE) {
        auto* creation = reinterpret_cast<Creation*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (creation) {
            creation->window = window;
            setIcons(window);
            createFont(*creation);
            raiseOnCreate(*creation);
        }
        return 0; // the creation completes whatever OnCreate did
    } else if (message == WM_GETFONT) {
        auto* creation = reinterpret_cast<Creation*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        return creation ? reinterpret_cast<LRESULT>(creation->font) : 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// One window class a form class name, registered on first use.
void registerClass(const std::wstring& className) {
    WNDCLASSEXW windowClass = {};
    if (::GetClassInfoExW(thisModule(), className.c_str(), &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = formProcedure;
    windowClass.hInstance = thisModule();
    windowClass.hIcon = programIcon(SM_CXICON);
    windowClass.hIconSm = programIcon(SM_CXSMICON);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className.c_str();
    if (!::RegisterClassExW(&windowClass))
        throw Error::ioError(static_cast<int>(::GetLastError()));
}

} // namespace

struct TForm::Native : Creation {};

TForm::TForm(FormDescription description)
    : description_(std::move(description)), native_(std::make_unique<Native>()) {}

TForm::~TForm() {
    if (native_->window)
        ::DestroyWindow(native_->window);
    if (native_->font)
        ::DeleteObject(native_->font);
}

void TForm::create() {
    native_->form = this;
    const std::wstring className = toUtf16(description_.className);
    registerClass(className);

    // The outer size that gives the stored client area, placed in the middle of the desktop.
    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
    RECT frame = {0, 0, description_.clientWidth, description_.clientHeight};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int left = CW_USEDEFAULT;
    int top = CW_USEDEFAULT;
    if (description_.centredOnDesktop) {
        left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }

    // Without WS_VISIBLE: the window is built and never shown.
    const HWND window = ::CreateWindowExW(
        0, className.c_str(), toUtf16(description_.caption).c_str(), kStyle, left, top, width,
        height, nullptr, nullptr, thisModule(), static_cast<Creation*>(native_.get()));
    const DWORD error = ::GetLastError();
    native_->window = window;
    if (native_->pending)
        std::rethrow_exception(std::exchange(native_->pending, nullptr));
    if (!window)
        throw Error::ioError(static_cast<int>(error));
}

struct TApplication::Native {};

TApplication::TApplication() : native_(std::make_unique<Native>()) {}
TApplication::~TApplication() = default;

// Windows always has a desktop to show a window on.
bool TApplication::Initialize(bool) {
    return true;
}

} // namespace vorel
