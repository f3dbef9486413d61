#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorel {

// Collects the image in one large block before each write, so that the system sees a few big
// writes however small the pieces the decoder hands over.
class BufferedWriter {
public:
    // Small enough to be still in the processor's cache when the system copies it to the file.
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 18;

    explicit BufferedWriter(OutputFile& file, std::size_t capacity = kDefaultCapacity);

    // Room for at least `size` bytes (size <= capacity), to be filled and then commit()ed.
    unsigned char* reserve(std::size_t size) {
        if (capacity_ - used_ < size)
            flush();
        return buffer_.get() + used_;
    }
    void commit(std::size_t size) { used_ += size; }
    // The room after reserve(), for a caller that fills as much as it can at once.
    std::size_t room() const { return capacity_ - used_; }

    // Appends `size` bytes that someone else holds. A large piece goes to the file from where it
    // stands, without being copied first.
    void append(const unsigned char* bytes, std::size_t size);

    void flush();

    // Whether the file holds holes: then every whole block of zeros (by its place in the file)
    // that reaches the writer becomes one, and the zeros of a block that also holds other bytes
    // are written with them.
    bool makesHoles() const { return holeBlock_ != 0; }
    // For decodeLines, as ChunkImage: runs of zero blocks are worth taking as counts where they
    // become holes.
    bool countsZeroBlocks() const { return makesHoles(); }
    // Appends `size` zero bytes, without making them where the file holds holes.
    void addZeros(std::size_t size);

private:
    void putZeros(std::size_t size);
    void writeLeavingHoles(const unsigned char* bytes, std::size_t size, std::uint64_t start);

    OutputFile& file_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    std::size_t holeBlock_ = 0;    // of the file, where it holds holes and the buffer has room
    std::uint64_t handedOver_ = 0; // bytes written or skipped so far: where the buffer begins
};

} // namespace vorel
