#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

// The file layer the conversion runs on. Every operation but remove() reports a failure by throwing
// vorel::Error with the system's code and the user's text; remove() is the clean-up of a failure
// path and must not mask the error that caused it.

// A file opened for reading, binary, shared so that other programs may read it but neither write
// nor delete it while it is open.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to `size` bytes; returns 0 only at the end of the file.
    virtual std::size_t read(void* buffer, std::size_t size) = 0;
    virtual void close() = 0;
    virtual const std::string& path() const = 0;
};

// A file opened for writing, binary, with the same sharing as an input. Writes go straight to the
// system: callers hand it large blocks (see BufferedWriter).
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual void write(const void* data, std::size_t size) = 0;
    virtual void close() = 0;
    virtual const std::string& path() const = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::unique_ptr<InputFile> openRead(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;

    // Fails as creating `target` for writing would, without touching it: a read-only file gives
    // "File access denied", and a target that is the open `input` itself the sharing violation.
    virtual void checkReplaceable(const std::string& target, const InputFile& input) = 0;
    // Creates a new, empty file with a name of its own in the folder of `target`.
    virtual std::unique_ptr<OutputFile> createTemporaryBeside(const std::string& target) = 0;
    // Puts the closed file at `from` in place of `to` in one step, replacing what was there.
    virtual void replace(const std::string& from, const std::string& to) = 0;
    // Removes a file; a failure is ignored.
    virtual void remove(const std::string& path) noexcept = 0;

    // The characters that end a folder part of a path: "/" on POSIX, "\\:" on Windows.
    virtual std::string_view folderSeparators() const = 0;
};

// The file layer of the system the program runs on.
std::unique_ptr<FileSystem> makeNativeFileSystem();

} // namespace vorel
