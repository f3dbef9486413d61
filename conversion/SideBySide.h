#pragma once

#include "conversion/BlockDecoder.h"
#include "conversion/BlockImage.h"
#include "conversion/DecodeLines.h"
#include "conversion/DumpCounts.h"
#include "conversion/TextInput.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vorel {

// What a worker made of one block of the dump.
struct DecodedBlock {
    explicit DecodedBlock(std::size_t imageCapacity) : image(imageCapacity) {}

    BlockImage image;
    std::uint64_t lines = 0;        // the lines that begin in the block
    DumpCounts counts;              // of the lines before the end of the dump or a bad line
    std::optional<LineFault> fault; // the first bad line, numbered from the block's first line
    bool endsInput = false;         // an end-of-file mark ended the dump in the block
    std::uint64_t fileEnd = 0;      // where the block ends in the file
};

// An 8-bit dump file (TextForm) cut into blocks, which threads of their own, the workers, read at
// their offsets and decode side by side, each block into an image of its own on the processor
// that read it; the run takes the images in the file's order, and decodes the next block that no
// worker took while the one it waits for is not done.
//
//  - A block's lines are the lines that begin in it. The first begins after the first line end
//    in it, as the byte before the block shows: a line begins at the block's first byte when the
//    byte before is an LF; with CR line ends also when it is a CR, unless an LF follows (a CR LF
//    across the boundary is one line end). The first block begins with the text.
//  - The worker of a block decodes its last line to its end, reading on past the block as far as
//    that line goes, whatever its length: only its first 47 characters are kept.
//  - A worker reads its block a piece at a time into one buffer of its own, which stays in its
//    processor's cache.
//  - The blocks are taken in order, at most two for each thread ahead of the one the run takes
//    next: memory stays within a few blocks a thread, however large the dump.
//
// Destroying the source stops the workers and waits for them: the file is no longer read once the
// source is gone. A worker stops in mid-block only while it reads a long last line.
class SideBySideBlocks {
public:
    // `decodeBlock` may be null (line by line). `workers` threads decode, the run's among them:
    // one fewer are started. A block is read `pieceSize` bytes at a time (0: all at once).
    SideBySideBlocks(InputFile& file, const TextForm& form, std::uint64_t fileSize,
                     detail::BlockDecoder decodeBlock, std::size_t blockSize, unsigned workers,
                     std::size_t pieceSize = 0);
    ~SideBySideBlocks();
    SideBySideBlocks(const SideBySideBlocks&) = delete;
    SideBySideBlocks& operator=(const SideBySideBlocks&) = delete;

    // The next block in the file's order, once it is decoded, valid until the next call; null
    // after the last. A failed read throws here, as the error it threw, in the place of its block.
    const DecodedBlock* next();

private:
    struct Slot {
        explicit Slot(std::size_t blockSize);
        DecodedBlock block;
        std::exception_ptr error;
        bool done = false; // under the mutex
    };
    // A worker's own buffers: its block's text, and the rest of a long last line.
    struct WorkerText;
    class BlockText;

    void work(WorkerText& text);
    // Decodes block `index`, which this thread took, into its slot; false when the source was
    // given up meanwhile.
    bool decodeTaken(std::size_t index, WorkerText& text);
    // Under the mutex: a slot is free for the next block.
    bool slotFree() const { return started_ - released_ < slots_.size(); }
    void decode(std::size_t index, Slot& slot, WorkerText& text);
    std::size_t readFully(char* buffer, std::size_t size, std::uint64_t offset);

    InputFile& file_;
    TextForm form_;
    std::uint64_t fileSize_;
    detail::BlockDecoder decodeBlock_;
    std::size_t blockSize_;
    std::size_t pieceSize_;
    std::size_t blockCount_;
    std::vector<Slot> slots_;       // block k in slot k % slots_.size()
    std::vector<WorkerText> texts_; // worker i's in texts_[i]

    std::mutex mutex_;
    std::condition_variable slotFreed_; // the run is done with a block, or stop_ was set
    std::condition_variable blockDone_; // a worker finished a block
    std::size_t started_ = 0;           // blocks the workers took
    std::size_t released_ = 0;          // blocks the run is done with
    bool stop_ = false;
    std::atomic<bool> stopping_{false}; // stop_, for a worker reading on through a long line

    std::size_t taken_ = 0; // the run's own: blocks next() handed out

    std::vector<std::thread> workers_; // last: started once everything above is ready
};

} // namespace vorel
