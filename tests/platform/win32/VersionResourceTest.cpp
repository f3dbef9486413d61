// The version record of the built vorel-converter.exe, read back as Explorer reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

class VersionResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(VOREL_CONVERTER_EXE, &ignored);
        ASSERT_NE(size, 0u) << "no version record in " << VOREL_CONVERTER_EXE << ", error "
                            << ::GetLastError();
        record.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoA(VOREL_CONVERTER_EXE, 0, size, record.data()));
    }

    // The value at `subBlock`, or nullptr with its size 0 when there is none.
    const void* value(const std::string& subBlock, UINT& size) {
        void* found = nullptr;
        size = 0;
        if (!::VerQueryValueA(record.data(), subBlock.c_str(), &found, &size))
            return nullptr;
        return found;
    }
    std::string text(const std::string& name) {
        UINT size = 0;
        const void* found = value("\\StringFileInfo\\041904E3\\" + name, size);
        return found ? std::string(static_cast<const char*>(found)) : "(none)";
    }

    std::vector<char> record;
};

TEST_F(VersionResourceTest, FixedPartSaysVersion2100) {
    UINT size = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value("\\", size));
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionResourceTest, OneTranslationRussianInCodePage1251) {
    UINT size = 0;
    const auto* translation = static_cast<const WORD*>(value("\\VarFileInfo\\Translation", size));
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(size, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0419);
    EXPECT_EQ(translation[1], 1251);
}

TEST_F(VersionResourceTest, TextsOfTheRussianTable) {
    EXPECT_EQ(text("FileDescription"), "Vorel converter");
    EXPECT_EQ(text("ProductVersion"), "2.01");
    EXPECT_EQ(text("FileVersion"), "2.1.0.0");
    EXPECT_EQ(text("OriginalFilename"), "vorel-converter.exe");
    for (const char* name : {"CompanyName", "InternalName", "ProductName", "LegalCopyright"})
        EXPECT_NE(text(name), "(none)") << name;
}

// The program's icon: a picture for each size Windows shows it at, the 32 x 32 one in 16
// colours. Guards against one picture scaled (and blurred) to every size.
TEST(ProgramIcon, MainIconHasEverySizeAndThe32By32OneIn16Colours) {
    const HMODULE program =
        ::LoadLibraryExA(VOREL_CONVERTER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    const HRSRC group =
        ::FindResourceA(program, "MAINICON", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr);
    const auto* directory =
        static_cast<const BYTE*>(::LockResource(::LoadResource(program, group)));
    ASSERT_NE(directory, nullptr);
    // GRPICONDIR: reserved, type, count, then 14-byte entries of width, height (0 for 256),
    // colours, reserved, planes, bits a pixel, ...
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = directory + 6 + 14 * i;
        const int width = entry[0] == 0 ? 256 : entry[0];
        EXPECT_EQ(entry[1], entry[0]) << "a square picture";
        sizes.push_back(width);
        if (width == 32) {
            EXPECT_EQ(entry[2], 16) << "colours";
            EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 4) << "bits a pixel";
        }
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    ::FreeLibrary(program);
}

} // namespace
