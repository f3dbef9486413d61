#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>

namespace vorel {

// The file layer of the web edition. Its files are the browser's, reached through the worker's
// JavaScript (web/worker.js, `Module.vorelFiles`): a File the user chose, read in slices, and a
// result whose bytes are handed over a chunk at a time, to become the parts of a download or the
// writes to a file in a folder the user chose. Which of the two is the worker's affair.

// A browser File, known to the worker by `handle`, read in turn from its start, from the slices
// the worker holds. Closing it asks the worker whether the File changed while it was read (the
// worker compares what was read with the File as it is now, where the browser would not refuse
// to read a changed File).
class WebInputFile : public InputFile {
public:
    // `name` is the File's name: what errors and proposed names go by, as a path does elsewhere.
    WebInputFile(int handle, std::string name, std::uint64_t size);

    std::size_t read(void* buffer, std::size_t size) override;
    void close() override;
    const std::string& path() const override { return name_; }
    std::optional<std::uint64_t> size() const override { return size_; }

private:
    int handle_;
    std::string name_;
    std::uint64_t size_;
    std::uint64_t offset_ = 0;
    bool changed_ = false;
};

// Hands every write to the worker, which copies the bytes out of the heap at once.
class WebOutputFile : public OutputFile {
public:
    explicit WebOutputFile(std::string name) : name_(std::move(name)) {}

    void write(const void* data, std::size_t size) override;
    void close() override {}
    const std::string& path() const override { return name_; }

private:
    std::string name_;
};

// A result under its proposed name. The worker keeps what it was handed until commit(); destroyed
// without it, the result is discarded: a download never starts, a file in a folder is left as it
// was (see web/worker.js).
class WebTarget : public OutputTarget {
public:
    explicit WebTarget(std::string name) : file_(name), name_(std::move(name)) {}
    ~WebTarget() override;

    OutputFile& file() override { return file_; }
    void commit() override;
    const std::string& path() const override { return name_; }

private:
    WebOutputFile file_;
    std::string name_;
    bool committed_ = false;
};

} // namespace vorel
