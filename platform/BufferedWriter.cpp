#include "platform/BufferedWriter.h"

#include <algorithm>
#include <cstring>

namespace vorel {

namespace {

bool isPowerOfTwo(std::size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

bool allZero(const unsigned char* bytes, std::size_t size) {
    // Most blocks of an image hold data from their first bytes on: those cost one comparison.
    if (size >= 16) {
        std::uint64_t head[2];
        std::memcpy(head, bytes, sizeof head);
        if ((head[0] | head[1]) != 0)
            return false;
    }
    unsigned char any = 0;
    for (std::size_t i = 0; i < size; ++i)
        any |= bytes[i];
    return any == 0;
}

} // namespace

BufferedWriter::BufferedWriter(OutputFile& file, std::size_t capacity)
    : file_(file), buffer_(new unsigned char[capacity]), capacity_(capacity) {
    // A block larger than the buffer could never be seen whole; such files get their zeros.
    const std::size_t block = file.holeBlockSize();
    if (isPowerOfTwo(block) && block <= capacity)
        holeBlock_ = block;
}

void BufferedWriter::flush() {
    if (used_ == 0)
        return;
    // Forget the bytes before writing: after a failed write they must not go out a second time.
    std::size_t size = used_;
    used_ = 0;
    const std::uint64_t start = handedOver_;
    handedOver_ += size;
    if (holeBlock_ == 0)
        file_.write(buffer_.get(), size);
    else
        writeLeavingHoles(buffer_.get(), size, start);
}

void BufferedWriter::append(const unsigned char* bytes, std::size_t size) {
    if (size >= capacity_ / 16) {
        flush();
        // Where the file holds holes, the piece goes out up to its last block boundary: the bytes
        // after it stay in the buffer, where zeros that follow may still make their block a hole.
        std::size_t direct = size;
        if (holeBlock_ != 0) {
            const std::size_t tail = static_cast<std::size_t>((handedOver_ + size) % holeBlock_);
            direct = tail <= size ? size - tail : 0;
        }
        if (direct > 0) {
            const std::uint64_t start = handedOver_;
            handedOver_ += direct;
            if (holeBlock_ == 0)
                file_.write(bytes, direct);
            else
                writeLeavingHoles(bytes, direct, start);
            bytes += direct;
            size -= direct;
        }
    }
    while (size > 0) {
        const std::size_t piece = std::min(size, capacity_);
        std::memcpy(reserve(piece), bytes, piece);
        commit(piece);
        bytes += piece;
        size -= piece;
    }
}

// `bytes` go to the file at `start`: each run of whole blocks of zeros is skipped, the rest
// written.
void BufferedWriter::writeLeavingHoles(const unsigned char* bytes, std::size_t size,
                                       std::uint64_t start) {
    std::size_t written = 0;
    std::size_t block = static_cast<std::size_t>((holeBlock_ - start % holeBlock_) % holeBlock_);
    while (block + holeBlock_ <= size) {
        if (!allZero(bytes + block, holeBlock_)) {
            block += holeBlock_;
            continue;
        }
        std::size_t holeEnd = block + holeBlock_;
        while (holeEnd + holeBlock_ <= size && allZero(bytes + holeEnd, holeBlock_))
            holeEnd += holeBlock_;
        if (block > written)
            file_.write(bytes + written, block - written);
        file_.skipZeros(holeEnd - block);
        written = block = holeEnd;
    }
    if (size > written)
        file_.write(bytes + written, size - written);
}

void BufferedWriter::putZeros(std::size_t size) {
    while (size > 0) {
        const std::size_t piece = std::min(size, capacity_);
        std::memset(reserve(piece), 0, piece);
        commit(piece);
        size -= piece;
    }
}

void BufferedWriter::addZeros(std::size_t size) {
    if (holeBlock_ == 0) {
        putZeros(size);
        return;
    }
    // Zeros at the end of the buffer that began a block join these: the blocks they are part of
    // may be holes too (a zero-block line that a block of the dump text cut in two).
    const std::size_t inBlock = static_cast<std::size_t>((handedOver_ + used_) % holeBlock_);
    if (inBlock > 0 && inBlock <= used_ && allZero(buffer_.get() + used_ - inBlock, inBlock)) {
        used_ -= inBlock;
        size += inBlock;
    }
    // The zeros up to the next block boundary share their block with the bytes before them.
    const std::uint64_t end = handedOver_ + used_;
    const std::size_t toBoundary =
        static_cast<std::size_t>((holeBlock_ - end % holeBlock_) % holeBlock_);
    if (size < toBoundary + holeBlock_) {
        putZeros(size);
        return;
    }
    putZeros(toBoundary);
    flush();
    const std::size_t hole = (size - toBoundary) / holeBlock_ * holeBlock_;
    handedOver_ += hole;
    file_.skipZeros(hole);
    putZeros(size - toBoundary - hole);
}

} // namespace vorel
