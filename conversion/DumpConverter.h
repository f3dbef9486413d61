#pragma once

#include "platform/BufferedWriter.h"
#include "platform/FileSystem.h"

namespace vorel {

// Reads the whole dump text from `input` and hands its image to `output`, line by line. A line
// that breaks the format throws vorel::Error naming its line (and column), with code 0.
void convertDump(InputFile& input, BufferedWriter& output);

} // namespace vorel
