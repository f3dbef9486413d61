// libFuzzer target: the dump reader and line decoder against the reference decoder.

#include "fuzz/DumpDifferential.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole converter allocates its full-size read buffer, which ASan makes costly: one input
    // in 32 goes through it as well.
    const bool withConverter = size % 32 == 0;
    const std::string difference = vorel::fuzz::differenceOn(data, size, withConverter);
    if (!difference.empty()) {
        std::fprintf(stderr, "differs from the reference: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
