#pragma once

#include "conversion/RunDecoder.h"

#include <cstddef>

namespace vorel::detail {

// The zero-block lines at the start of `text`, for an output that can leave their image as a hole
// instead of being handed 256 zeros a line: each "STE", then anything but LF and the end-of-file
// mark, then LF, within `size`. These are the zero-block lines that a block decoder takes too;
// the run stops before any other line, and imageSize counts the zeros.
DecodedRun countZeroBlockLines(const char* text, std::size_t size);

} // namespace vorel::detail
