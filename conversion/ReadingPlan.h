#pragma once

#include "conversion/LineReader.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstddef>

namespace vorel {

// How a dump is read: as a frame asks for it, and as planReading() settles it for an input.
struct Reading {
    enum class Way {
        Either,     // asked: whichever suits the input; never settled
        Sequential, // reads, decodes and writes one read after another, on the run's thread
        Parallel,   // workers read and decode chunks of their own; the run writes their images
                    // in order (ParallelReading.h)
    };
    Way way = Way::Either;
    std::size_t readSize = LineReader::kDefaultReadSize; // what one read asks of the file
    // Parallel: the threads that decode, the run's among them; asked 0, one for each usable
    // processor, at most kMostWorkers.
    unsigned workers = 0;
    // Parallel: the reads a worker's chunk is made of, each into the same buffer. Fewer chunks
    // passed between the workers and the run, with the text still read in cache-sized pieces.
    unsigned readsPerChunk = 4;

    // Parallel: the bytes of the file a worker takes at a time.
    std::size_t chunkSize() const { return readSize * std::max(readsPerChunk, 1u); }
};

// More would add memory and queue traffic, not speed: writing the images in order is the run's
// thread's alone.
inline constexpr unsigned kMostWorkers = 8;

// The reading `asked` for `input`, settled: parallel where the input is a file of known size read
// at offsets, two processors or more may be used, and the file holds a chunk for each of them;
// sequential otherwise. A way asked for is kept where the input allows it (parallel needs a file
// read at offsets), so that the ways can be compared; on one processor parallel reading could only
// add queue traffic.
Reading planReading(const InputFile& input, const Reading& asked = {});

// The way named "sequential" or "parallel", or false when none has that name.
bool readingWayFromName(const char* name, Reading::Way& way);

} // namespace vorel
