/*
 * Builds vorel::Error values. The factories differ only in where the text comes from: the message
 * table, a bare I/O number, or the caller's own text for a format error with code 0. withPath
 * keeps the code and the text and only changes the file.
 */
#include "platform/Error.h"

#include <utility>

namespace vorel {

Error::Error(int code, std::string message, std::string path)
    : std::runtime_error(std::move(message)), code_(code), path_(std::move(path)) {}

Error Error::fromCode(int code, std::string path) {
    return Error(code, messageForCode(code), std::move(path));
}

Error Error::ioError(int number, std::string path) {
    return Error(number, "I/O error " + std::to_string(number), std::move(path));
}

Error Error::format(std::string message, std::string path) {
    return Error(0, std::move(message), std::move(path));
}

Error Error::withPath(std::string path) const {
    return Error(code_, what(), std::move(path));
}

std::string messageForCode(int code) {
    switch (code) {
    case code::kFileNotFound:
        return "File not found";
    case code::kInvalidFilename:
    // Windows' own codes for a name it cannot take: a number would tell the user nothing more.
    case code::kInvalidName:
    case code::kBadPathname:
    case code::kFilenameTooLong:
        return "Invalid filename";
    case code::kTooManyOpenFiles:
        return "Too many open files";
    case code::kAccessDenied:
        return "File access denied";
    case code::kReadBeyondEnd:
        return "Read beyond end of file";
    case code::kDiskFull:
        return "Disk full";
    case code::kInvalidNumericInput:
        return "Invalid numeric input";
    default:
        // Any code not listed here gets its number, 32 (sharing violation) among them, so
        // fromCode(32) reads "I/O error 32".
        return "I/O error " + std::to_string(code);
    }
}

std::string withFullStop(std::string message) {
    // The cast matters: with it, a UTF-8 byte of a non-ASCII letter counts as above '.' and the
    // message gains a stop, where a signed char would be negative and gain none.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

} // namespace vorel
