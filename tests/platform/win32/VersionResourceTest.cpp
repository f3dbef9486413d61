// The resources of both built programs, read back as Windows reads them: the version record, the
// icon, and the application manifest, including what it does when a process starts with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

#include <shlwapi.h>

namespace {

struct Program {
    const wchar_t* path;
    std::wstring fileName;
    // Tells the two programs apart in Explorer and Task Manager.
    std::wstring description;
};

// Names the program in the test's output.
void PrintTo(const Program& program, std::ostream* out) {
    *out << std::string(program.fileName.begin(), program.fileName.end());
}

const Program kPrograms[] = {
    {L"" VOREL_CONVERTER_EXE, L"vorel-converter.exe", L"Vorel converter"},
    {L"" VOREL_CONVERT_EXE, L"vorel-convert.exe", L"Vorel converter command line"},
};

// One resource of a module: "TYPE/NAME" (a number as "#N") and its language.
struct Resource {
    std::string name;
    WORD language;
};

std::string resourceName(LPCWSTR name) {
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::string ascii;
    for (const wchar_t* c = name; *c; ++c)
        ascii += static_cast<char>(*c);
    return ascii;
}

struct Enumeration {
    std::vector<Resource> resources;
    std::string type;
};

BOOL CALLBACK eachLanguage(HMODULE, LPCWSTR, LPCWSTR name, WORD language, LONG_PTR context) {
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    enumeration->resources.push_back({enumeration->type + "/" + resourceName(name), language});
    return TRUE;
}

BOOL CALLBACK eachName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context) {
    return ::EnumResourceLanguagesW(module, type, name, eachLanguage, context);
}

BOOL CALLBACK eachType(HMODULE module, LPWSTR type, LONG_PTR context) {
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    enumeration->type = resourceName(type).substr(IS_INTRESOURCE(type) ? 1 : 0);
    return ::EnumResourceNamesW(module, type, eachName, context);
}

std::vector<Resource> resourcesOf(HMODULE module) {
    Enumeration enumeration;
    ::EnumResourceTypesW(module, eachType, reinterpret_cast<LONG_PTR>(&enumeration));
    return enumeration.resources;
}

class ProgramResources : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(GetParam().path, &ignored);
        ASSERT_NE(size, 0u) << "no version record, error " << ::GetLastError();
        record.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(GetParam().path, 0, size, record.data()));
        program = ::LoadLibraryExW(GetParam().path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override {
        if (program)
            ::FreeLibrary(program);
    }

    // The value at `subBlock`, or nullptr with its size 0 when there is none.
    const void* value(const std::wstring& subBlock, UINT& size) {
        void* found = nullptr;
        size = 0;
        if (!::VerQueryValueW(record.data(), subBlock.c_str(), &found, &size))
            return nullptr;
        return found;
    }
    std::wstring text(const std::wstring& name) {
        UINT size = 0;
        const void* found = value(L"\\StringFileInfo\\041904E3\\" + name, size);
        return found ? std::wstring(static_cast<const wchar_t*>(found)) : L"(none)";
    }
    // A resource's bytes, empty when there is none.
    std::string resource(const wchar_t* name, const wchar_t* type) {
        const HRSRC found = ::FindResourceW(program, name, type);
        if (!found)
            return {};
        const auto* bytes =
            static_cast<const char*>(::LockResource(::LoadResource(program, found)));
        return std::string(bytes, ::SizeofResource(program, found));
    }

    std::vector<char> record;
    HMODULE program = nullptr;
};

TEST_P(ProgramResources, FixedPartSaysVersion2100) {
    UINT size = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value(L"\\", size));
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_P(ProgramResources, OneTranslationRussianInCodePage1251) {
    UINT size = 0;
    const auto* translation = static_cast<const WORD*>(value(L"\\VarFileInfo\\Translation", size));
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(size, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0419);
    EXPECT_EQ(translation[1], 1251);
}

TEST_P(ProgramResources, TextsOfTheRussianTable) {
    EXPECT_EQ(text(L"FileDescription"), GetParam().description);
    EXPECT_EQ(text(L"ProductVersion"), L"2.01");
    EXPECT_EQ(text(L"FileVersion"), L"2.1.0.0");
    EXPECT_EQ(text(L"OriginalFilename"), GetParam().fileName);
    // As LICENSE, and as the installer names the publisher.
    EXPECT_EQ(text(L"LegalCopyright"), L"Copyright (c) 2026 Vorel converter developers");
    EXPECT_EQ(text(L"CompanyName"), L"Vorel converter developers");
    for (const wchar_t* name : {L"InternalName", L"ProductName"})
        EXPECT_NE(text(name), L"(none)") << name;
}

// Every resource in the language of the version record's one translation, Russian, or in none:
// guards against the resource compiler's default, English (0x0409), which the record does not name.
TEST_P(ProgramResources, EveryResourceIsRussianOrNeutral) {
    const std::vector<Resource> resources = resourcesOf(program);
    ASSERT_FALSE(resources.empty());
    for (const Resource& resource : resources) {
        const WORD language = resource.language;
        EXPECT_TRUE(language == 0x0419 || PRIMARYLANGID(language) == LANG_NEUTRAL)
            << resource.name << ": language 0x" << std::hex << language;
        if (resource.name == "16/#1") {
            EXPECT_EQ(language, 0x0419) << "the version record, as its translation";
        }
    }
}

// The program's icon: a picture for each size Windows shows it at, the 32 x 32 one in 16
// colours. Guards against one picture scaled (and blurred) to every size.
TEST_P(ProgramResources, MainIconHasEverySizeAndThe32By32OneIn16Colours) {
    const std::string directory = resource(L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_GE(directory.size(), 6u);
    // GRPICONDIR: reserved, type, count, then 14-byte entries of width, height (0 for 256),
    // colours, reserved, planes, bits a pixel, ...
    const auto* bytes = reinterpret_cast<const BYTE*>(directory.data());
    const WORD count = *reinterpret_cast<const WORD*>(bytes + 4);
    ASSERT_EQ(directory.size(), 6u + 14u * count);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 14 * i;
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
}

// The pixels of `icon` drawn at `size` over a background of `colour`, as a title bar or Explorer
// draws it: through its AND mask, then its colours.
std::vector<COLORREF> drawnOver(HICON icon, int size, COLORREF colour) {
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP canvas = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(dc, canvas);
    const HBRUSH background = ::CreateSolidBrush(colour);
    const RECT all = {0, 0, size, size};
    ::FillRect(dc, &all, background);
    ::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, previous);
    ::DeleteObject(background);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);
    return pixels;
}

// Guards against the small pictures' black squares: their transparent pixels ("None" in the
// drawn XPMs) lost on the way into the .ico, an AND mask without a bit set. Each drawn size, read
// back from the program's icon, is drawn over white and over black: the corners show the
// background, and every other pixel is either the background too or the same on both.
TEST_P(ProgramResources, SmallIconsAreTransparentAroundTheirDrawing) {
    const std::string directory = resource(L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_FALSE(directory.empty());
    for (const int size : {16, 24, 32}) {
        SCOPED_TRACE(size);
        const int id = ::LookupIconIdFromDirectoryEx(
            reinterpret_cast<BYTE*>(const_cast<char*>(directory.data())), TRUE, size, size,
            LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0);
        std::string picture = resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        ASSERT_FALSE(picture.empty());
        // The picture of that size, not another one scaled.
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
        ASSERT_EQ(header->biWidth, size);
        const HICON icon = ::CreateIconFromResourceEx(reinterpret_cast<BYTE*>(picture.data()),
                                                      static_cast<DWORD>(picture.size()), TRUE,
                                                      0x00030000, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
        const std::vector<COLORREF> overWhite = drawnOver(icon, size, white);
        const std::vector<COLORREF> overBlack = drawnOver(icon, size, black);
        ::DestroyIcon(icon);
        const int last = size - 1;
        for (const int corner : {0, last, last * size, last * size + last}) {
            EXPECT_EQ(overWhite[corner], white) << "corner " << corner;
            EXPECT_EQ(overBlack[corner], black) << "corner " << corner;
        }
        int drawn = 0;
        for (std::size_t i = 0; i < overWhite.size(); ++i) {
            const bool transparent = overWhite[i] == white && overBlack[i] == black;
            EXPECT_TRUE(transparent || overWhite[i] == overBlack[i]) << "pixel " << i;
            drawn += !transparent;
        }
        // The drawing itself is opaque: a third of the picture at least.
        EXPECT_GT(drawn, size * size / 3);
    }
}

// The manifest that the system reads as the process starts (resource 1 of type RT_MANIFEST).
TEST_P(ProgramResources, ManifestNamesTheModernSettings) {
    const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    const char* const settings[] = {
        // Common Controls 6: the themed dialogs and message box.
        R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
        R"(publicKeyToken="6595b64144ccf1df")",
        // Per-monitor DPI awareness v2, with the older setting as the fallback.
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
        ">true/pm</dpiAware>",
        // Windows 7, 8, 8.1 and 10 (which covers 11).
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
        ">true</longPathAware>",
        ">UTF-8</activeCodePage>",
    };
    for (const char* setting : settings)
        EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
}

// The common controls that LoadLibraryW finds in the active context: the file they come from and
// the version they report.
struct CommonControls {
    std::wstring file;
    DWORD majorVersion = 0;
};

CommonControls loadCommonControls() {
    CommonControls loaded;
    const HMODULE comctl32 = ::LoadLibraryW(L"comctl32.dll");
    if (!comctl32)
        return loaded;
    wchar_t file[MAX_PATH] = {};
    ::GetModuleFileNameW(comctl32, file, MAX_PATH);
    loaded.file = file;
    using DllGetVersionFunction = HRESULT(CALLBACK*)(DLLVERSIONINFO*);
    const auto getVersion = reinterpret_cast<DllGetVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(comctl32, "DllGetVersion")));
    DLLVERSIONINFO version = {};
    version.cbSize = sizeof version;
    if (getVersion && SUCCEEDED(getVersion(&version)))
        loaded.majorVersion = version.dwMajorVersion;
    ::FreeLibrary(comctl32);
    return loaded;
}

bool underWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The manifest's effect, as the program gets it at start: the same activation context, made from
// the program's own resource, loads the common controls of version 6, the side-by-side assembly.
TEST_P(ProgramResources, ManifestLoadsCommonControls6) {
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = GetParam().path;
    context.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE activation = ::CreateActCtxW(&context);
    ASSERT_NE(activation, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(::ActivateActCtx(activation, &cookie));
    const CommonControls withManifest = loadCommonControls();
    ::DeactivateActCtx(0, cookie);
    ::ReleaseActCtx(activation);
    const CommonControls without = loadCommonControls();

    const auto fromAssembly6 = [](const std::wstring& file) {
        return file.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0.") !=
               std::wstring::npos;
    };
    EXPECT_TRUE(fromAssembly6(withManifest.file)) << "not the version 6 assembly";
    EXPECT_FALSE(fromAssembly6(without.file)) << "this test program itself asks for no version";
    // Wine's common controls say 5.81 in both forms; Windows' say 6 and 5.
    if (!underWine()) {
        EXPECT_EQ(withManifest.majorVersion, 6u);
        EXPECT_EQ(without.majorVersion, 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return info.index == 0 ? "Desktop" : "CommandLine";
                         });

} // namespace
