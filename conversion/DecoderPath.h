#pragma once

#include <vector>

namespace vorel {

// How convertDump decodes the common lines, and how writeDump encodes the image's lines. Every path
// gives the same image and the same error, or the same dump text; they differ only in speed. Best
// is what a caller wants; the others exist to compare the paths with each other (tests,
// benchmarks).
enum class DecoderPath {
    Best,     // the fastest path this processor runs
    Simple,   // line by line through LineReader and decodeLine; a byte at a time: the reference
    Portable, // whole runs of lines in plain C++, for any processor
    Sse41,    // x86-64 with SSE4.1
    Avx2,     // x86-64 with AVX2
    Neon,     // arm64, whose every processor has NEON
};

// Whether this build on this processor has the path; Best, Simple and Portable always.
bool isDecoderPathAvailable(DecoderPath path);

// The paths this build on this processor has, from the table in DecoderPath.cpp that also holds
// their names: Simple, Portable, then the vector ones, slowest first. Best is not among them, since
// it is one of them; what loops over every path (tests, fuzzers, benchmarks) loops over these.
std::vector<DecoderPath> availableDecoderPaths();

// "best", "simple", "portable", "sse4.1", "avx2", "neon".
const char* decoderPathName(DecoderPath path);
// The path of that name, or false when none has it.
bool decoderPathFromName(const char* name, DecoderPath& path);

} // namespace vorel
