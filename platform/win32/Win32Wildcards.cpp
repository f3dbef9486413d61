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

bool lessIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

} // namespace

std::optional<std::vector<std::string>> expandWin32Wildcards(const std::string& input) {
    const std::size_t separator = input.find_last_of("\\/:");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    if (input.find_first_of("*?", nameStart) == std::string::npos)
        return std::nullopt;
    const std::string folder = input.substr(0, nameStart);

    WIN32_FIND_DATAW found;
    // Basic: no short 8.3 names are asked for. Large fetch: fewer calls for a big folder.
    Search search(::FindFirstFileExW(systemPath(input).c_str(), FindExInfoBasic, &found,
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
        if (!(found.dwFileAttributes & kLeftOut))
            names.emplace_back(found.cFileName);
    } while (::FindNextFileW(search.get(), &found));
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        throw win32Error(::GetLastError(), input);

    std::sort(names.begin(), names.end(), lessIgnoringCase);
    std::vector<std::string> result;
    result.reserve(names.size());
    // A name with an unpaired surrogate keeps it, and fails as "Invalid filename" once it is
    // opened, rather than turning into another name.
    for (const std::wstring& name : names)
        result.push_back(folder + toUtf8KeepingSurrogates(name));
    return result;
}

} // namespace vorel
