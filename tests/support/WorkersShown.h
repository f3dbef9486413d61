#pragma once

#include <cstddef>

namespace vorel::test {

// The workers of a parallel run in a table that begins a chunk at every character and so makes
// thousands of runs. Under Wine a thread takes some 7 ms to start and end, 40 times what it takes
// on Linux, which made such a table run for minutes. Decoded by the run alone (one worker), every
// chunk is still cut, begun and decoded as a worker does it, so the Windows build keeps `workers`
// threads only for one read size in 32: enough to show them at work there.
inline unsigned workersShown(std::size_t readSize, unsigned workers) {
#ifdef _WIN32
    return readSize % 32 == 0 ? workers : 1;
#else
    (void)readSize;
    return workers;
#endif
}

} // namespace vorel::test
