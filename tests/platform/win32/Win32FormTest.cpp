// The Win32 frame: the form is a real window of its class, built hidden from its description, and
// OnCreate runs inside its creation; what OnCreate throws comes out of create() afterwards.

#include "platform/Error.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vorel {
namespace {

FormDescription description() {
    FormDescription form;
    form.className = "TFormUnderTest";
    form.caption = "Form under test";
    form.clientWidth = 192;
    form.clientHeight = 69;
    form.fontName = "Courier New";
    form.fontHeight = 13;
    form.centredOnDesktop = true;
    form.scaled = false;
    return form;
}

TEST(Win32Form, OnCreateRunsInsideTheCreationOfAHiddenWindow) {
    TForm form(description());
    HWND seen = nullptr;
    form.OnCreate = [&] {
        seen = ::FindWindowA("TFormUnderTest", "Form under test");
        ASSERT_NE(seen, nullptr) << "the window exists while OnCreate runs";
        EXPECT_FALSE(::IsWindowVisible(seen));
        RECT client;
        ::GetClientRect(seen, &client);
        EXPECT_EQ(client.right - client.left, 192);
        EXPECT_EQ(client.bottom - client.top, 69);
        // Centred on the desktop.
        RECT frame;
        ::GetWindowRect(seen, &frame);
        EXPECT_NEAR((frame.left + frame.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR((frame.top + frame.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        // The stored font, 13 pixels high.
        const auto font = reinterpret_cast<HFONT>(::SendMessageA(seen, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTA logical = {};
        ::GetObjectA(font, sizeof logical, &logical);
        EXPECT_STREQ(logical.lfFaceName, "Courier New");
        EXPECT_EQ(logical.lfHeight, -13);
        // The program's icon on the window and its class, for the taskbar while a dialog is open.
        EXPECT_NE(::SendMessageW(seen, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(::SendMessageW(seen, WM_GETICON, ICON_SMALL, 0), 0);
        EXPECT_NE(::GetClassLongPtrW(seen, GCLP_HICON), 0u);
    };
    form.create();
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(::IsWindowVisible(seen)) << "never shown";
}

TEST(Win32Form, WhatOnCreateThrowsComesOutOfCreateOnceTheWindowIsBuilt) {
    TForm form(description());
    form.OnCreate = [] { throw Error::fromCode(code::kFileNotFound, "board.txt"); };
    try {
        form.create();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), code::kFileNotFound);
        EXPECT_EQ(error.path(), "board.txt");
        EXPECT_NE(::FindWindowA("TFormUnderTest", "Form under test"), nullptr)
            << "the creation completed";
    }
}

} // namespace
} // namespace vorel
