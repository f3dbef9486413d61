#pragma once

#include <cstdint>
#include <optional>

namespace vorel {

// What a frame sees of a running conversion, and its one way to stop it: asked once for each
// read or chunk of the input, never for each line, so that a progress window or line costs nothing.
class Progress {
public:
    virtual ~Progress() = default;
    // After each read or chunk: `bytesRead` of the dump so far, of `totalBytes` when the size is
    // known (a regular file), nullopt otherwise (a pipe, a terminal).
    virtual void update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) = 0;
    // Before each read or chunk: true stops the run there.
    virtual bool stopRequested() = 0;
};

// Leaves the conversion when Progress::stopRequested() said true. Not an error: JobRun::step
// catches it, discards the target, which leaves the old output as it was, and the run ends as
// RunOutcome::Cancelled.
struct ConversionCancelled {};

} // namespace vorel
