#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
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

    void flush();

private:
    OutputFile& file_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

} // namespace vorel
