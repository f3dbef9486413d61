// UTF-8 <-> UTF-16 at the Win32 boundary: every character a name can hold goes through unchanged,
// and what does not convert fails instead of turning into a lookalike.

#include "platform/win32/WideText.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorel {
namespace {

TEST(WideText, NamesGoThroughBothWaysUnchanged) {
    struct Row {
        const char* name;
        std::string utf8;
        std::wstring utf16;
    } rows[] = {
        {"empty", "", L""},
        {"ASCII", "board.txt", L"board.txt"},
        // The lookalike pair: the code page 1252 has "ó" but neither "ż", "ł" nor "ć".
        {"Polish", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.txt", L"Za\u017C\u00F3\u0142\u0107.txt"},
        {"Cyrillic, CJK and an emoji outside the BMP",
         "\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF_\xE6\x95\xB0\xE6\x8D\xAE_\xF0\x9F\x99\x82.txt",
         L"\u0434\u0430\u043C\u043F_\u6570\u636E_\U0001F642.txt"},
        {"fullwidth backslash and quote",
         "a\xEF\xBC\xBC"
         "b\xEF\xBC\x82",
         L"a\uFF3Cb\uFF02"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toUtf16(row.utf8), row.utf16);
        EXPECT_EQ(toUtf8(row.utf16), row.utf8);
        EXPECT_EQ(toUtf16ForDisplay(row.utf8), row.utf16);
        EXPECT_EQ(toUtf8ForDisplay(row.utf16), row.utf8);
    }
}

void expectInvalidFilename(const std::function<void()>& convert) {
    try {
        convert();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), code::kInvalidName);
        EXPECT_STREQ(error.what(), "Invalid filename");
    }
}

TEST(WideText, WhatDoesNotConvertFailsForNamesAndIsReplacedForDisplay) {
    const struct {
        const char* name;
        std::string utf8;
    } badUtf8[] = {
        {"lone continuation byte", "a\x80"
                                   "b"},
        {"overlong slash", "a\xC0\xAF"
                           "b"},
        {"cut sequence", "a\xE2\x82"},
        {"encoded surrogate", "a\xED\xA0\x80"
                              "b"},
        {"code page 1252 byte", "caf\xE9"},
    };
    for (const auto& row : badUtf8) {
        SCOPED_TRACE(row.name);
        expectInvalidFilename([&] { toUtf16(row.utf8); });
        EXPECT_NE(toUtf16ForDisplay(row.utf8).find(L'\uFFFD'), std::wstring::npos);
    }
    // NTFS allows a name with an unpaired surrogate; UTF-8 cannot express it.
    const struct {
        const char* name;
        std::wstring utf16;
    } badUtf16[] = {
        {"high surrogate alone", L"a\xD83D"
                                 L"b"},
        {"low surrogate alone", L"a\xDE42"},
        {"swapped pair", L"\xDE42\xD83D"},
    };
    for (const auto& row : badUtf16) {
        SCOPED_TRACE(row.name);
        expectInvalidFilename([&] { toUtf8(row.utf16); });
        EXPECT_NE(toUtf8ForDisplay(row.utf16).find("\xEF\xBF\xBD"), std::string::npos);
    }
}

// A file dropped on the program whose name holds an unpaired surrogate must read "Invalid
// filename", not "File not found" for a lookalike with a replacement character.
TEST(WideText, NamesWithUnpairedSurrogatesTravelAsUtf8ThatNoNameTakes) {
    for (const std::wstring& name : {std::wstring(L"a\xD83D"
                                                  L"b.txt"),
                                     std::wstring(L"\xDE42.txt"), std::wstring(L"\xDE42\xD83D")}) {
        const std::string kept = toUtf8KeepingSurrogates(name);
        EXPECT_EQ(kept.find("\xEF\xBF\xBD"), std::string::npos);
        expectInvalidFilename([&] { toUtf16(kept); });
    }
    // Everything UTF-8 can express comes out as toUtf8() gives it.
    const std::wstring good =
        L"Za\x017C\x00F3\x0142\x0107 \x0434\x0430\x043C\x043F \xD83D\xDE42.txt";
    EXPECT_EQ(toUtf8KeepingSurrogates(good), toUtf8(good));
}

} // namespace
} // namespace vorel
