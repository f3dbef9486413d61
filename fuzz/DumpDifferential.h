#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorel::fuzz {

// Reads one input with the program's reader and decoder and with the reference, and describes the
// first way they disagree; empty when they agree. The first byte of `data` is no part of the dump
// text: it picks how many bytes each read hands over and the size of the reader's buffer, so that
// line ends, CRs and marks land on every block boundary.
//
// `withConverter` also runs the whole convertDump() (with its reader's full-size buffer) and
// compares its image and error text. Its large buffer makes it the slow part under ASan, so the
// fuzzer asks for it on a share of the inputs only.
std::string differenceOn(const std::uint8_t* data, std::size_t size, bool withConverter);

} // namespace vorel::fuzz
