#pragma once

#include "conversion/DecoderPath.h"
#include "conversion/DumpCounts.h"
#include "conversion/Progress.h"
#include "conversion/ReadingPlan.h"
#include "conversion/Steps.h"
#include "platform/BufferedWriter.h"
#include "platform/FileSystem.h"

#include <memory>

namespace vorel {

// Reads the whole dump text from `input` and hands its image to `output`, line by line. A line
// that breaks the format throws vorel::Error naming its line (and column), with code 0. Every
// `path` gives the same image and the same error. `progress`, where given, hears of each read or
// chunk and may stop the conversion before the next one (ConversionCancelled). Returns the lines
// of each kind and the image's size. The input is read as planReading() settles it.
DumpCounts convertDump(InputFile& input, BufferedWriter& output,
                       DecoderPath path = DecoderPath::Best, Progress* progress = nullptr);

// The same with the input read as `plan` says, a way settled (ReadingPlan.h): as a test has it,
// to run every path with small reads and chunks on other threads too.
DumpCounts convertDump(InputFile& input, BufferedWriter& output, DecoderPath path,
                       Progress* progress, const Reading& plan);

namespace detail {
// convertDump a step at a time: a read each when sequential, a chunk each when parallel. Parallel
// reading of a text that is not 8-bit goes sequentially, from the start again.
std::unique_ptr<Steps> startDecoding(InputFile& input, BufferedWriter& output, DecoderPath path,
                                     Progress* progress, const Reading& plan);
} // namespace detail

} // namespace vorel
