#pragma once

#include "conversion/DecoderPath.h"
#include "conversion/DumpCounts.h"
#include "conversion/LineReader.h"
#include "conversion/Progress.h"
#include "conversion/Steps.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorel {

enum class LineEnding { Lf, CrLf };

// What the writer reads of the image at a time: as much as the reader of a dump text. A caller
// that wants many small runs fast (the fuzzer) asks for less.
inline constexpr std::size_t kDumpWriterReadSize = LineReader::kDefaultReadSize;

// The other direction: writes the image read from `image` as a dump text that convertDump turns
// back into the same bytes, line by line from offset 0. Where the next 256 bytes are all zero the
// line is "STE" and stands for them; any other line is a data line of the next 16 bytes (see
// RunEncoder.h for its columns). So a run of zeros gives "STE" lines from a line's start for as
// long as 256 of them remain, and data lines for the rest. No byte-order mark.
//
// An image whose length is no multiple of 16 has no dump: that throws vorel::Error (code 0), before
// anything is written when the size is known beforehand, at the end otherwise. `path` chooses the
// encoder, all of which write the same text; `progress` as for convertDump.
DumpCounts writeDump(InputFile& image, BufferedWriter& output, LineEnding ending,
                     DecoderPath path = DecoderPath::Best, Progress* progress = nullptr,
                     std::size_t readSize = kDumpWriterReadSize);

namespace detail {
// writeDump a read at a time: the first step reads, each further one writes the lines read and
// reads the next part. The length is checked here, as writeDump checks it.
std::unique_ptr<Steps> startDumpWriting(InputFile& image, BufferedWriter& output, LineEnding ending,
                                        DecoderPath path, Progress* progress,
                                        std::size_t readSize = kDumpWriterReadSize);
} // namespace detail

// The error for an image of `size` bytes that no dump can hold.
Error imageLengthError(std::uint64_t size);

} // namespace vorel
