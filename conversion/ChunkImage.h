#pragma once

#include "platform/BufferedWriter.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vorel {

// The image of one chunk of a dump, made apart from the output: its bytes, with runs of zero
// blocks held as counts. A zero-block line is at least four characters of text for 256 bytes of
// image, a data line at least 47 for 16: with every run of zeros as long as a zero block or longer
// held as a count, the image of a chunk is a third of its text at most, however its lines mix.
// Its room is more than that (half the chunk's size, ParallelReading.cpp): runs of zero-block lines
// are counts from the start, but zeros among data lines are taken out only when the image would
// otherwise outgrow its room, so that a chunk of data lines with a zero block here and there stays
// whole, written to the file in one go.
//
// Takes the image as BufferedWriter does (reserve, commit, addZeros), so that the same loop
// decodes into either.
class ChunkImage {
public:
    explicit ChunkImage(std::size_t capacity);

    void clear();

    // Room for at least `size` bytes, to be filled and then commit()ed.
    unsigned char* reserve(std::size_t size) {
        if (capacity_ - used_ < size)
            makeRoom(size);
        return bytes_.get() + used_;
    }
    // `size` bytes were written after the image; `zeroBlocks` when they may hold the zeros of
    // zero-block lines, which are taken out and counted once room runs short.
    void commit(std::size_t size, bool zeroBlocks) {
        if (zeroBlocks && zerosFrom_ > used_)
            zerosFrom_ = used_;
        used_ += size;
    }
    std::size_t room() const { return capacity_ - used_; }
    // Runs of zero blocks are always held as counts (decodeLines).
    bool countsZeroBlocks() const { return true; }
    void addZeros(std::size_t size);

    // The image, to the output: its zeros handed over as zeros.
    void writeTo(BufferedWriter& output) const;
    // The bytes the image holds, its zeros counted apart.
    std::size_t bytesHeld() const { return used_; }

private:
    // `zeros` zero bytes stand before bytes_[at].
    struct Gap {
        std::size_t at;
        std::size_t zeros;
    };
    void addGap(std::size_t at, std::size_t zeros);
    void makeRoom(std::size_t size);
    void squeezePending();
    void squeeze(std::size_t from);
    void grow(std::size_t size);

    static constexpr std::size_t kNoZeros = ~std::size_t{0};

    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    std::vector<Gap> gaps_;
    std::size_t zerosFrom_ = kNoZeros; // the first byte that may be part of a zero block
};

} // namespace vorel
