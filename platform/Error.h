#pragma once

#include <stdexcept>
#include <string>

namespace vorel {

// The one error type of the program. A failed file operation carries the system's code and the
// text the user reads for it; a dump that breaks the format carries code 0 and its own text.
// Either way it leaves the run at once and is shown once, by the frame.
class Error : public std::runtime_error {
public:
    Error(int code, std::string message, std::string path = {});

    // The text of the run-time message table: 2 "File not found", 5 "File access denied", ...,
    // 123, 161 and 206 "Invalid filename", any other code "I/O error N".
    static Error fromCode(int code, std::string path = {});
    // A system failure whose number must not be read through the table (an errno that happens to
    // equal 5 is an I/O error, not an access problem): always "I/O error N".
    static Error ioError(int number, std::string path = {});
    static Error format(std::string message, std::string path = {});

    int code() const { return code_; }
    // The file the error concerns, where one is known; empty otherwise.
    const std::string& path() const { return path_; }
    // Attaches the file concerned when the layer that raised the error did not know it.
    Error withPath(std::string path) const;

private:
    int code_;
    std::string path_;
};

std::string messageForCode(int code);

// The message as the error box shows it: a full stop is appended when the message is not empty
// and its last character sorts above '.', so "File not found" gains one and "Disk full." or a
// message ending in a digit or a bracket does not.
std::string withFullStop(std::string message);

// Both programs refuse an output that is another input of the same run, whose dump would be lost
// before its turn came.
inline constexpr char kInputOfThisRun[] = "An INPUT of this run; not replaced";

// Codes of the run-time message table, and the system codes the program raises itself.
namespace code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kInvalidName = 123;     // ERROR_INVALID_NAME
inline constexpr int kBadPathname = 161;     // ERROR_BAD_PATHNAME
inline constexpr int kFilenameTooLong = 206; // ERROR_FILENAME_EXCED_RANGE
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kInvalidNumericInput = 106;
} // namespace code

} // namespace vorel
