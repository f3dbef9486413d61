#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorel::fuzz {

enum class Thoroughness {
    Full,    // every decoder path, with both writer sizes, and the whole convertDump(), read
             // sequentially and in parallel
    Sampled, // one path and one writer size, picked by the input's size; convertDump() on one
             // input in 32 (its full-size read buffer is what makes a run slow under ASan), and
             // in parallel with small reads on one in 4
};

// Reads one input with the program's reader and decoders and with the reference, and describes
// the first way they disagree; empty when they agree. The first byte of `data` is no part of the
// dump text: it picks how many bytes each read hands over and the size of the reader's buffer, so
// that line ends, CRs and marks land on every read's boundary.
std::string differenceOn(const std::uint8_t* data, std::size_t size, Thoroughness thoroughness);

} // namespace vorel::fuzz
