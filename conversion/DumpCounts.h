#pragma once

#include <cstdint>

namespace vorel {

// What a dump held, or was given: its lines of each kind and the bytes of its image. A frame
// shows it to say what was done.
struct DumpCounts {
    std::uint64_t dataLines = 0;
    std::uint64_t zeroBlockLines = 0;
    std::uint64_t blankLines = 0;
    std::uint64_t imageBytes = 0;

    std::uint64_t lines() const { return dataLines + zeroBlockLines + blankLines; }
};

} // namespace vorel
