#pragma once

#include "conversion/DecoderPath.h"
#include "conversion/DumpCounts.h"
#include "conversion/Progress.h"
#include "platform/BufferedWriter.h"
#include "platform/FileSystem.h"

namespace vorel {

// Reads the whole dump text from `input` and hands its image to `output`, line by line. A line
// that breaks the format throws vorel::Error naming its line (and column), with code 0. Every
// `path` gives the same image and the same error. `progress`, where given, hears of each block
// read and may stop the conversion before the next one (ConversionCancelled). Returns the lines
// of each kind and the image's size.
DumpCounts convertDump(InputFile& input, BufferedWriter& output,
                       DecoderPath path = DecoderPath::Best, Progress* progress = nullptr);

// Reads and decodes the whole dump text as convertDump does, with the same errors, and keeps
// nothing of the image.
DumpCounts testDump(InputFile& input, DecoderPath path = DecoderPath::Best,
                    Progress* progress = nullptr);

struct ReadingPlan;

// The same with the input read as `plan` says (ReadingPlan.h): as planReading() has it for the
// run, or as a test has it, to run every path with small blocks on other threads too.
DumpCounts convertDump(InputFile& input, BufferedWriter& output, DecoderPath path,
                       Progress* progress, const ReadingPlan& plan);

} // namespace vorel
