/*
 * Gives each test a fresh folder under the system temp directory and removes it with all its
 * contents when the object is destroyed. Copying is deleted, so one object alone removes a given
 * folder. Helpers write and read whole files as raw bytes and list a folder's entries sorted by
 * name.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vorel::test {

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // create_directory returns false when the name already exists, so the loop draws two more
        // random numbers until it makes a new folder.
        do {
            path_ = std::filesystem::temp_directory_path() /
                    ("vorel-test-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempFolder() {
        // Every call takes this error code, so the destructor never throws and removes whatever it
        // can.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        // Windows deletes no read-only file: every file gets its write permission back first.
        for (std::filesystem::recursive_directory_iterator entry(path_, ignored), end; entry != end;
             entry.increment(ignored))
            std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    std::vector<std::string> names() const { return namesIn(path_); }

    static std::vector<std::string> namesIn(const std::filesystem::path& folder) {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            result.push_back(entry.path().filename().string());
        // The directory iterator gives no set order; sorting lets tests compare with a fixed list.
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace vorel::test
