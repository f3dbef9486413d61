#pragma once

#include "conversion/ConversionRun.h"
#include "conversion/DumpCounts.h"
#include "conversion/DumpWriter.h"

namespace vorel {

// The conversion run in the other direction: ask for the image, ask for the dump's path with the
// proposed name (the image's with ".txt") preset, and write the dump. An image whose size is
// known and no multiple of 16 fails before the second question, with nothing created; otherwise
// the output is put in place as runConversion puts an image, and left as it was after a failure or
// a cancel. `counts`, where given, receives what was written.
RunOutcome runDumpWriting(Dialogs& dialogs, FileSystem& files, LineEnding ending,
                          DecoderPath encoder = DecoderPath::Best, Progress* progress = nullptr,
                          DumpCounts* counts = nullptr);

} // namespace vorel
