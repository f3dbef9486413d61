#include "platform/win32/Win32Wildcards.h"

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Path.h"

#include <algorithm>
#include <windows.h>

namespace vorel {

namespace {

constexpr DWORD kLeftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class Search {
public:
    explicit Search(HANDLE handle) : handle_(handle) {}
    ~Search() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::FindClose(handle_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// FindFirstFileExW matches the pattern against each file's short 8.3 name as well as its long
// one, so "*.bin" finds "fw.bin2" (short name FW~1.BIN) where a volume keeps short names. A match
// is kept only where its long name matches, by the rules FindFirstFileExW applies: it turns "?"
// into DOS_QM, "*" before a "." into DOS_STAR, and a "." before "?", "*" or the end into DOS_DOT,
// whose meanings follow (FsRtlIsNameInExpression); letters compare without regard to case.
constexpr wchar_t kDosStar = L'<', kDosQm = L'>', kDosDot = L'"';

std::wstring dosPattern(std::wstring pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        if (pattern[i] == L'?')
            pattern[i] = kDosQm;
        else if (pattern[i] == L'*' && next == L'.')
            pattern[i] = kDosStar;
        else if (pattern[i] == L'.' && (next == L'?' || next == L'*' || next == L'\0'))
            pattern[i] = kDosDot;
    }
    return pattern;
}

std::wstring upperCase(const std::wstring& text) {
    if (text.empty())
        return text;
    std::wstring upper(text.size(), L'\0');
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(),
                                       static_cast<int>(text.size()), upper.data(),
                                       static_cast<int>(upper.size()), nullptr, nullptr, 0);
    return length == static_cast<int>(text.size()) ? upper : text;
}

class NameMatch {
public:
    NameMatch(const std::wstring& pattern, const std::wstring& name)
        : pattern_(upperCase(dosPattern(pattern))), name_(upperCase(name)),
          lastDot_(name_.rfind(L'.')), tried_((pattern_.size() + 1) * (name_.size() + 1)) {}

    bool matches() { return from(0, 0); }

private:
    // Whether the pattern from `p` on matches the name from `n` on; each pair is tried once.
    bool from(std::size_t p, std::size_t n) {
        const std::size_t end = name_.size();
        if (p == pattern_.size())
            return n == end;
        char& tried = tried_[p * (end + 1) + n];
        if (tried)
            return false;
        tried = 1;
        switch (pattern_[p]) {
        case L'*':
            for (std::size_t k = n; k <= end; ++k)
                if (from(p + 1, k))
                    return true;
            return false;
        case kDosStar: {
            // Any characters up to the name's last dot, never past it.
            const std::size_t stop =
                lastDot_ != std::wstring::npos && lastDot_ >= n ? lastDot_ : end;
            for (std::size_t k = n; k <= stop; ++k)
                if (from(p + 1, k))
                    return true;
            return false;
        }
        case L'?':
            return n < end && from(p + 1, n + 1);
        case kDosQm:
            // One character; none at a dot or past the end.
            if (n == end || name_[n] == L'.')
                return from(p + 1, n);
            return from(p + 1, n + 1);
        case kDosDot:
            // A dot, or nothing past the end.
            if (n == end)
                return from(p + 1, n);
            return name_[n] == L'.' && from(p + 1, n + 1);
        default:
            return n < end && name_[n] == pattern_[p] && from(p + 1, n + 1);
        }
    }

    std::wstring pattern_;
    std::wstring name_;
    std::size_t lastDot_;
    std::vector<char> tried_;
};

bool lessIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

} // namespace

bool longNameMatches(const std::wstring& pattern, const std::wstring& name) {
    return NameMatch(pattern, name).matches();
}

std::optional<std::vector<std::string>> expandWin32Wildcards(const std::string& input) {
    const std::size_t separator = input.find_last_of("\\/:");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    if (input.find_first_of("*?", nameStart) == std::string::npos)
        return std::nullopt;
    const std::string folder = input.substr(0, nameStart);

    const std::wstring searched = systemPath(input);
    // Valid UTF-8 by now: systemPath() has converted the whole input.
    const std::wstring pattern = toUtf16(input.substr(nameStart));

    WIN32_FIND_DATAW found;
    // Basic: no short 8.3 names are asked for (the search still matches them). Large fetch: fewer
    // calls for a big folder.
    Search search(::FindFirstFileExW(searched.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::vector<std::wstring> names;
    if (search.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_NO_MORE_FILES)
            return std::vector<std::string>{};
        throw win32Error(error, input);
    }
    do {
        if (!(found.dwFileAttributes & kLeftOut) && longNameMatches(pattern, found.cFileName))
            names.emplace_back(found.cFileName);
    } while (::FindNextFileW(search.get(), &found));
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        throw win32Error(::GetLastError(), input);

    std::sort(names.begin(), names.end(), lessIgnoringCase);
    std::vector<std::string> result;
    result.reserve(names.size());
    // A name with an unpaired surrogate keeps it, and fails as "Invalid filename" once it is
    // opened, rather than turning into another name.
    for (const std::wstring& name : names) {
        // A file named "-" with no folder before it would be read as the standard input.
        const std::string shown = folder.empty() && name == L"-" ? std::string(".\\") : folder;
        result.push_back(shown + toUtf8KeepingSurrogates(name));
    }
    return result;
}

} // namespace vorel
