#pragma once

#include "conversion/BlockSource.h"
#include "conversion/LineReader.h"
#include "platform/FileSystem.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorel {

// Reads the file on a thread of its own into a small ring of blocks, so that reading the next
// blocks (and making characters of a UTF-16 text) overlaps with decoding and writing this one. The
// blocks come out in order; a failed read comes out in its place, as the error that read threw,
// after the blocks before it. Destroying the source stops the thread and waits for it, on every
// path: the file is no longer read once the source is gone.
//
// The thread may be in read() when the source is destroyed, and is waited for until that read
// returns: use it only where a read never waits for more input to arrive (a regular file).
class ReadAheadBlocks : public BlockSource {
public:
    ReadAheadBlocks(InputFile& file, std::size_t blockSize, std::size_t blockCount);
    ~ReadAheadBlocks() override;
    ReadAheadBlocks(const ReadAheadBlocks&) = delete;
    ReadAheadBlocks& operator=(const ReadAheadBlocks&) = delete;

    // Waits for the thread to have read the start of the file. Where that failed, the text is
    // taken as 8-bit, and the first block brings the error.
    const TextForm& form() override;
    std::string_view next() override;
    std::uint64_t fileBytesRead() const override { return fileBytesRead_; }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::exception_ptr error;
        std::uint64_t fileBytesRead = 0; // when the block was read
    };

    void readAll();
    void publish(std::size_t index);

    InputFile& file_;
    std::size_t blockSize_;
    std::vector<Block> ring_;

    std::mutex mutex_;
    std::condition_variable filled_; // the reader published a block
    std::condition_variable freed_;  // the consumer gave a block back, or stop_ was set
    bool formKnown_ = false;         // form_ is settled
    TextForm form_;
    std::size_t published_ = 0; // blocks filled so far, counted from the first
    std::size_t released_ = 0;  // blocks the consumer is done with
    bool stop_ = false;

    // The consumer's own, touched by no other thread.
    std::size_t taken_ = 0;
    bool ended_ = false;
    std::uint64_t fileBytesRead_ = 0;

    std::thread reader_; // last: started once everything above is ready
};

} // namespace vorel
