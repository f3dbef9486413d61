// The Win32 progress window: a real window of its own class, brought up by Step() once its delay
// has passed, with the file's name, a comctl32 bar and a Cancel button; each way a user stops it
// reaches the conversion through the messages Step() handles.

#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace vorel {
namespace {

// This thread's progress window. Not FindWindowW: it looks through every program's windows, and
// ctest runs these tests side by side, each in its own process, so it found another test's window
// (with another label, on which a click stopped another conversion).
HWND progressWindow() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (std::wstring(name) != L"VorelProgressWindow")
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Steps the job on until the window has handled what was sent to it, as a conversion does
// between its blocks: the stop asked for, within a generous time.
bool stepsUntilCancelRequested(TProgressWindow& progress) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (std::uint64_t done = 2; !progress.CancelRequested(); ++done) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        progress.Step(done, 1000);
    }
    return true;
}

std::wstring textOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

HWND childOfClass(HWND parent, const wchar_t* className) {
    return ::FindWindowExW(parent, nullptr, className, nullptr);
}

RECT placeIn(HWND window, HWND control) {
    RECT rect = {};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

UINT dpiOfWindow(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    const auto getDpi = reinterpret_cast<GetDpiForWindow>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return getDpi ? getDpi(window) : 96;
}

// The width of `control`'s text in its own font.
int textWidthIn(HWND control) {
    const std::wstring text = textOf(control);
    const HDC dc = ::GetDC(control);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return size.cx;
}

TEST(Win32ProgressWindow, StaysHiddenUntilItsDelayHasPassed) {
    TProgressWindow progress;
    progress.ShowAfter = std::chrono::hours(1);
    progress.Step(10, 100);
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST(Win32ProgressWindow, ShowsTheTitleTheFileAndTheShareRead) {
    TProgressWindow progress;
    progress.Caption = "Vorel converter";
    progress.Text = "Reading дамп.txt"; // UTF-8 inside the program
    progress.ShowAfter = std::chrono::milliseconds(0);
    progress.Step(250, 1000);
    const HWND window = progressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(textOf(window), L"Vorel converter");
    EXPECT_EQ(textOf(childOfClass(window, L"Static")), L"Reading \u0434\u0430\u043c\u043f.txt");
    EXPECT_EQ(textOf(childOfClass(window, L"Button")), L"Cancel");
    const HWND bar = childOfClass(window, PROGRESS_CLASSW);
    ASSERT_NE(bar, nullptr);
    const auto maximum = ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
    EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), maximum / 4);
    EXPECT_FALSE(::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
    EXPECT_FALSE(progress.CancelRequested());
}

TEST(Win32ProgressWindow, MovesItsBarOnItsOwnWhileTheSizeIsUnknown) {
    TProgressWindow progress;
    progress.ShowAfter = std::chrono::milliseconds(0);
    progress.Step(2000, std::nullopt);
    const HWND window = progressWindow();
    ASSERT_NE(window, nullptr);
    const HWND bar = childOfClass(window, PROGRESS_CLASSW);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
}

TEST(Win32ProgressWindow, CancelEscapeAndTheCloseBoxAskToStop) {
    struct Row {
        const char* name;
        std::function<void(HWND window)> stop;
    };
    const Row rows[] = {
        {"the Cancel button",
         [](HWND window) { ::PostMessageW(childOfClass(window, L"Button"), BM_CLICK, 0, 0); }},
        {"Escape",
         [](HWND window) {
             const HWND button = childOfClass(window, L"Button");
             ::PostMessageW(button, WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        {"the close box", [](HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TProgressWindow progress;
        progress.Caption = "Vorel converter";
        progress.ShowAfter = std::chrono::milliseconds(0);
        progress.Step(1, 10);
        const HWND window = progressWindow();
        ASSERT_NE(window, nullptr);
        row.stop(window);
        EXPECT_TRUE(stepsUntilCancelRequested(progress));
        // The window stays until the conversion has stopped and lets it go.
        EXPECT_TRUE(::IsWindow(window));
    }
    EXPECT_EQ(progressWindow(), nullptr);
}

// Guards against a second Enter (a key held a moment too long after the save dialog's) that
// stopped the conversion: Cancel was the default button (BS_DEFPUSHBUTTON), which Enter presses
// where the keyboard is on it. Enter leaves the job going, on the window as on the button.
TEST(Win32ProgressWindow, EnterLeavesTheJobGoing) {
    for (const bool onButton : {false, true}) {
        SCOPED_TRACE(onButton ? "the Cancel button has the keyboard" : "the window has it");
        TProgressWindow progress;
        progress.Caption = "Vorel converter";
        progress.ShowAfter = std::chrono::milliseconds(0);
        progress.Step(1, 10);
        const HWND window = progressWindow();
        ASSERT_NE(window, nullptr);
        const HWND target = onButton ? childOfClass(window, L"Button") : window;
        ::SetFocus(target);
        ASSERT_EQ(::GetFocus(), target);
        ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageW(target, WM_CHAR, L'\r', 0);
        ::PostMessageW(target, WM_KEYUP, VK_RETURN, 0);
        // One step handles every message posted before it.
        progress.Step(2, 10);
        EXPECT_FALSE(progress.CancelRequested());
    }
}

// Guards against a window that contradicted itself, "802.0 MiB of 990.0 MiB (81%)" beside a bar
// at 84%: the figures were rewritten on a timer, the bar moved on every step. Steps that come
// sooner than the figures are rewritten leave both as they were.
TEST(Win32ProgressWindow, TheFiguresAndTheBarShowOneMoment) {
    TProgressWindow progress;
    progress.ShowAfter = std::chrono::milliseconds(0);
    progress.Step(105, 1000);
    const HWND window = progressWindow();
    ASSERT_NE(window, nullptr);
    const HWND figures =
        ::FindWindowExW(window, childOfClass(window, L"Static"), L"Static", nullptr);
    const HWND bar = childOfClass(window, PROGRESS_CLASSW);
    ASSERT_TRUE(figures && bar);
    const auto maximum = ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
    for (const std::uint64_t done : {105, 455, 845}) {
        SCOPED_TRACE(done);
        progress.Step(done, 1000);
        const std::wstring text = textOf(figures);
        const std::size_t open = text.find(L'(');
        ASSERT_NE(open, std::wstring::npos) << "no percentage in the figures";
        EXPECT_EQ(std::stoi(text.substr(open + 1)),
                  ::SendMessageW(bar, PBM_GETPOS, 0, 0) * 100 / maximum);
    }
}

// Guards against a window laid out in pixels of 96 DPI whatever the screen's, whose label was cut
// and covered by the bar at 192 DPI, and against a window that grew with a long name past the
// screen. tools/test-windows.sh runs it at the prefix's DPI; progress_dpi_test.sh at 96 and 192
// (VOREL_EXPECTED_DPI), comparing the sizes it writes to VOREL_LAYOUT_REPORT.
TEST(Win32ProgressWindow, IsLaidOutForItsDpiWithALongNameCutToFit) {
    TProgressWindow progress;
    progress.Caption = "Vorel converter";
    progress.Text = "Reading start-of-a-long-name-" + std::string(190, 'x') + "-end.txt";
    progress.ShowAfter = std::chrono::milliseconds(0);
    progress.Step(1 << 20, 4 << 20);
    const HWND window = progressWindow();
    ASSERT_NE(window, nullptr);
    const UINT dpi = dpiOfWindow(window);
    if (const char* expected = std::getenv("VOREL_EXPECTED_DPI")) {
        ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected))) << "the run's premise";
    }

    RECT client = {};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, ::MulDiv(TProgressWindow::kLogicalWidth, dpi, 96));
    RECT frame = {};
    ::GetWindowRect(window, &frame);
    EXPECT_LE(frame.right - frame.left, ::GetSystemMetrics(SM_CXSCREEN));

    const HWND name = childOfClass(window, L"Static");
    const HWND figures = ::FindWindowExW(window, name, L"Static", nullptr);
    const HWND bar = childOfClass(window, PROGRESS_CLASSW);
    const HWND button = childOfClass(window, L"Button");
    ASSERT_TRUE(name && figures && bar && button);
    const RECT places[] = {placeIn(window, name), placeIn(window, figures), placeIn(window, bar),
                           placeIn(window, button)};
    // Top to bottom, none over another, all inside the window.
    for (std::size_t i = 0; i + 1 < std::size(places); ++i)
        EXPECT_LE(places[i].bottom, places[i + 1].top) << "control " << i;
    for (const RECT& place : places) {
        EXPECT_GE(place.left, 0);
        EXPECT_LE(place.right, client.right);
        EXPECT_LE(place.bottom, client.bottom);
    }

    // The name cut in the middle to its label, in the message font of the window's DPI.
    const std::wstring shown = textOf(name);
    EXPECT_EQ(shown.rfind(L"Reading start-of-a-long", 0), 0u);
    EXPECT_NE(shown.find(L'\u2026'), std::wstring::npos);
    EXPECT_EQ(shown.substr(shown.size() - 9), L"x-end.txt");
    EXPECT_LE(textWidthIn(name), places[0].right - places[0].left);
    EXPECT_LE(textWidthIn(figures), places[1].right - places[1].left);
    EXPECT_LT(textWidthIn(button), places[3].right - places[3].left);
    // The figures as the command line shows them; the speed after them.
    EXPECT_EQ(textOf(figures).rfind(L"1.0 MiB of 4.0 MiB (25%)", 0), 0u) << textOf(figures).size();
    LOGFONTW font = {};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(name, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    TEXTMETRICW metrics = {};
    {
        const HDC dc = ::GetDC(name);
        const HGDIOBJ previous =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(name, WM_GETFONT, 0, 0)));
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, previous);
        ::ReleaseDC(name, dc);
    }
    EXPECT_GE(places[0].bottom - places[0].top, metrics.tmHeight) << "the label cuts its text";

    if (const char* report = std::getenv("VOREL_LAYOUT_REPORT")) {
        std::ofstream out(report);
        const auto size = [&](const RECT& place) {
            out << ' ' << place.right - place.left << ' ' << place.bottom - place.top;
        };
        out << dpi;
        size(client);
        for (const RECT& place : places)
            size(place);
        out << ' ' << -font.lfHeight << '\n';
    }
}

} // namespace
} // namespace vorel
