#pragma once

#include "conversion/LineReader.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <optional>

namespace vorel {

// How convertDump reads its input.
struct ReadingPlan {
    enum class Way {
        InTurn,     // reads, decodes and writes in turn, on the run's thread
        Ahead,      // reads on a thread of its own, into a ring of blocks (ReadAhead.h)
        SideBySide, // workers read and decode blocks of their own; the run writes their images
                    // in order (SideBySide.h)
    };
    Way way = Way::InTurn;
    std::size_t blockSize = LineReader::kDefaultBufferSize;
    std::size_t blockCount = 4; // of the reading thread's ring
    unsigned workers = 1;       // side by side
    // Side by side: the blocks a worker takes at a time, each read in turn into the same buffer.
    // Fewer hand-overs between the workers and the run, with the text still read in cache-sized
    // blocks.
    unsigned span = 4;
};

// What a caller may ask beyond what suits the input: a way, to compare them (a way the input does
// not allow gives reading in turn); other blocks and workers, for the tests.
struct ReadingOptions {
    std::optional<ReadingPlan::Way> way;
    std::size_t blockSize = LineReader::kDefaultBufferSize;
    unsigned workers = 0; // 0: one for each usable processor, at most kMostWorkers
    unsigned span = 4;
};

// More would add memory and hand-overs, not speed: writing the images in order is the run's
// thread's alone.
inline constexpr unsigned kMostWorkers = 8;

// In turn, on the run's thread, unless `options` asks for another way and the input allows it:
// ahead for a file of known size that may be read on another thread (waiting for a pipe's next
// bytes would keep a failed or cancelled run from ending), side by side for a file read at
// offsets. Measured on a machine of two processors (bench/compare.sh), neither other way beat
// reading in turn by wall time, and each took a quarter to a half more processor time.
ReadingPlan planReading(const InputFile& input, const ReadingOptions& options = {});

// "in-turn", "ahead", "side-by-side".
const char* readingWayName(ReadingPlan::Way way);
// The way of that name, or false when none has it.
bool readingWayFromName(const char* name, ReadingPlan::Way& way);

} // namespace vorel
