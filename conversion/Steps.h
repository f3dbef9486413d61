#pragma once

#include "conversion/DumpCounts.h"

namespace vorel::detail {

// One direction's work on one input, a read or a chunk at a time, so that a frame can look in
// between (Job.h): each step reads the next part of the input and hands what it made to the
// writer it was given.
class Steps {
public:
    virtual ~Steps() = default;
    // The next part; false once the input is done and the writer flushed. Throws
    // ConversionCancelled where the run's Progress asked to stop, vorel::Error for a failure.
    virtual bool step() = 0;
    // What was written so far: all of it once step() said false.
    virtual const DumpCounts& counts() const = 0;
};

} // namespace vorel::detail
