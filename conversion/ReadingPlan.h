#pragma once

#include "conversion/LineReader.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace vorel {

// How convertDump reads its input.
struct ReadingPlan {
    enum class Way {
        InTurn,     // reads, decodes and writes in turn, on the run's thread
        SideBySide, // workers read and decode blocks of their own; the run writes their images
                    // in order (SideBySide.h)
    };
    Way way = Way::InTurn;
    std::size_t blockSize = LineReader::kDefaultBufferSize; // read at once
    unsigned workers = 1; // side by side: the threads that decode, the run's among them
    // Side by side: the blocks a worker takes at a time, each read in turn into the same buffer.
    // Fewer hand-overs between the workers and the run, with the text still read in cache-sized
    // blocks.
    unsigned span = 4;

    // Side by side: the bytes a worker takes at a time.
    std::size_t takenSize() const { return blockSize * std::max(span, 1u); }
};

// What a caller may ask beyond what suits the input: a way, to compare them (side by side where
// the input does not allow it gives reading in turn); other blocks and workers, for the tests.
struct ReadingOptions {
    std::optional<ReadingPlan::Way> way;
    std::size_t blockSize = LineReader::kDefaultBufferSize;
    unsigned workers = 0; // 0: one for each usable processor, at most kMostWorkers
    unsigned span = 4;
};

// More would add memory and hand-overs, not speed: writing the images in order is the run's
// thread's alone.
inline constexpr unsigned kMostWorkers = 8;

// Side by side where the input is a file of known size read at offsets, two processors or more
// may be used, and the file holds a block for each of them; in turn otherwise, or where `options`
// asks for it. Measured on a machine of two processors (bench/compare.sh), side by side took about
// 0.65 of the time of reading in turn, for about a tenth more processor time; on one processor it
// could only add hand-overs.
ReadingPlan planReading(const InputFile& input, const ReadingOptions& options = {});

// "in-turn", "side-by-side".
const char* readingWayName(ReadingPlan::Way way);
// The way of that name, or false when none has it.
bool readingWayFromName(const char* name, ReadingPlan::Way& way);

} // namespace vorel
