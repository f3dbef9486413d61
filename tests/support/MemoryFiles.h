#pragma once

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vorel::test {

// A dump text in memory, handed out at most `perRead` bytes a read (short reads), so that lines
// and line ends fall across the pieces the reader takes.
class MemoryInput : public InputFile {
public:
    explicit MemoryInput(std::string bytes, std::size_t perRead = std::string::npos)
        : bytes_(std::move(bytes)), perRead_(perRead) {}

    std::size_t read(void* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, perRead_, bytes_.size() - pos_});
        std::memcpy(buffer, bytes_.data() + pos_, count);
        pos_ += count;
        return count;
    }
    // At most `perRead` bytes a read at offsets too, from any thread: the text never changes.
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
        if (offset >= bytes_.size())
            return 0;
        const std::size_t at = static_cast<std::size_t>(offset);
        const std::size_t count = std::min({size, perRead_, bytes_.size() - at});
        std::memcpy(buffer, bytes_.data() + at, count);
        return count;
    }
    void close() override {}
    const std::string& path() const override { return path_; }
    std::optional<std::uint64_t> size() const override { return bytes_.size(); }
    bool readsAtOffsets() const override { return true; }

private:
    std::string bytes_;
    std::size_t perRead_;
    std::size_t pos_ = 0;
    std::string path_ = "memory";
};

// The image in memory. With a `holeBlock` size it takes zeros as a file that holds holes would
// (and keeps them as bytes), so that the run takes its way for zero blocks.
class MemoryOutput : public OutputFile {
public:
    explicit MemoryOutput(std::size_t holeBlock = 0) : holeBlock_(holeBlock) {}

    void write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
    }
    void close() override {}
    const std::string& path() const override { return path_; }
    std::size_t holeBlockSize() const override { return holeBlock_; }

    std::string bytes;

private:
    std::size_t holeBlock_;
    std::string path_ = "memory";
};

// The read sizes every framing and decoding case is read with: byte by byte, around the 47
// columns of a data line, and whole.
inline constexpr std::size_t kShortReads[] = {1, 2, 3, 7, 46, 47, 48, 49, 64, std::string::npos};

} // namespace vorel::test
