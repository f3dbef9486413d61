// The Win32 progress window: a real window of its own class, brought up by Step() once its delay
// has passed, with the file's name, a comctl32 bar and a Cancel button; each way a user stops it
// reaches the conversion through the messages Step() handles.

#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>

namespace vorel {
namespace {

HWND progressWindow() {
    return ::FindWindowW(L"VorelProgressWindow", nullptr);
}

std::wstring textOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

HWND childOfClass(HWND parent, const wchar_t* className) {
    return ::FindWindowExW(parent, nullptr, className, nullptr);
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

    // A size that is not known: the bar moves on its own.
    progress.Step(2000, std::nullopt);
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
    EXPECT_FALSE(progress.CancelRequested());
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
        progress.Step(2, 10);
        EXPECT_TRUE(progress.CancelRequested());
        // The window stays until the conversion has stopped and lets it go.
        EXPECT_TRUE(::IsWindow(window));
    }
    EXPECT_EQ(progressWindow(), nullptr);
}

} // namespace
} // namespace vorel
