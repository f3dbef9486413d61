#pragma once

#include "conversion/ChunkImage.h"
#include "conversion/DecodeLines.h"
#include "conversion/DumpCounts.h"
#include "conversion/RunDecoder.h"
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

// What a worker made of one chunk of the dump.
struct DecodedChunk {
    explicit DecodedChunk(std::size_t imageCapacity) : image(imageCapacity) {}

    ChunkImage image;
    std::uint64_t lines = 0;        // the lines that begin in the chunk
    DumpCounts counts;              // of the lines before the end of the dump or a bad line
    std::optional<LineFault> fault; // the first bad line, numbered from the chunk's first line
    bool endsInput = false;         // an end-of-file mark ended the dump in the chunk
    std::uint64_t fileEnd = 0;      // where the chunk ends in the file
};

// Parallel reading: an 8-bit dump file (TextForm) cut into chunks, which threads of their own,
// the workers, read at their offsets and decode in parallel, each chunk into an image of its own
// on the processor that read it; the run takes the images in the file's order, and decodes the
// next chunk that no worker took while the one it waits for is not done.
//
//  - A chunk's lines are the lines that begin in it. The first begins after the first line end
//    in it, as the byte before the chunk shows: a line begins at the chunk's first byte when the
//    byte before is an LF; with CR line ends also when it is a CR, unless an LF follows (a CR LF
//    across the boundary is one line end). The first chunk begins with the text.
//  - The worker of a chunk decodes its last line to its end, reading on past the chunk as far as
//    that line goes, whatever its length: only its first 47 characters are kept.
//  - A worker reads its chunk a read at a time into one buffer of its own, which stays in its
//    processor's cache.
//  - The chunks are taken in order, at most two for each thread ahead of the one the run takes
//    next: memory stays within a few chunks a thread, however large the dump.
//
// Destroying the chunks stops the workers and waits for them: the file is no longer read once
// they are gone. A worker stops in mid-chunk only while it reads a long last line.
class ParallelChunks {
public:
    // `decodeRun` may be null (line by line). `workers` threads decode, the run's among them:
    // one fewer are started. A chunk is read `readSize` bytes at a time (0: all at once).
    ParallelChunks(InputFile& file, const TextForm& form, std::uint64_t fileSize,
                   detail::RunDecoder decodeRun, std::size_t chunkSize, unsigned workers,
                   std::size_t readSize = 0);
    ~ParallelChunks();
    ParallelChunks(const ParallelChunks&) = delete;
    ParallelChunks& operator=(const ParallelChunks&) = delete;

    // The next chunk in the file's order, once it is decoded, valid until the next call; null
    // after the last. A failed read throws here, as the error it threw, in the place of its chunk.
    const DecodedChunk* next();

private:
    struct Slot {
        explicit Slot(std::size_t chunkSize);
        DecodedChunk chunk;
        std::exception_ptr error;
        bool done = false; // under the mutex
    };
    // A worker's own buffer: its chunk's text, and the rest of a long last line.
    struct WorkerText;
    class ChunkText;

    void work(WorkerText& text);
    // Decodes chunk `index`, which this thread took, into its slot; false when the chunks were
    // given up meanwhile.
    bool decodeTaken(std::size_t index, WorkerText& text);
    // Under the mutex: a slot is free for the next chunk.
    bool slotFree() const { return started_ - released_ < slots_.size(); }
    void decode(std::size_t index, Slot& slot, WorkerText& text);
    std::size_t readFully(char* buffer, std::size_t size, std::uint64_t offset);

    InputFile& file_;
    TextForm form_;
    std::uint64_t fileSize_;
    detail::RunDecoder decodeRun_;
    std::size_t chunkSize_;
    std::size_t readSize_;
    std::size_t chunkCount_;
    std::vector<Slot> slots_;       // chunk k in slot k % slots_.size()
    std::vector<WorkerText> texts_; // worker i's in texts_[i]

    std::mutex mutex_;
    std::condition_variable slotFreed_; // the run is done with a chunk, or stop_ was set
    std::condition_variable chunkDone_; // a worker finished a chunk
    std::size_t started_ = 0;           // chunks the workers took
    std::size_t released_ = 0;          // chunks the run is done with
    bool stop_ = false;
    std::atomic<bool> stopping_{false}; // stop_, for a worker reading on through a long line

    std::size_t taken_ = 0; // the run's own: chunks next() handed out

    std::vector<std::thread> workers_; // last: started once everything above is ready
};

} // namespace vorel
