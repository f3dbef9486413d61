// libFuzzer target: the dump reader and line decoder against the reference decoder.

#include "fuzz/DumpDifferential.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string difference =
        vorel::fuzz::differenceOn(data, size, vorel::fuzz::Thoroughness::Sampled);
    if (!difference.empty()) {
        std::fprintf(stderr, "differs from the reference: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
