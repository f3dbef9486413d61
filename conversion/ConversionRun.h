#pragma once

#include "conversion/DecoderPath.h"
#include "conversion/Dialogs.h"
#include "conversion/DumpCounts.h"
#include "conversion/Progress.h"
#include "conversion/ReadingPlan.h"
#include "platform/FileSystem.h"

namespace vorel {

enum class RunOutcome { Converted, Cancelled };

// The whole work of one start: ask for the dump text, ask for the image's path with the proposed
// name preset, and convert. Any failure throws vorel::Error and leaves the file at the output path
// exactly as it was: a regular file is replaced only once every byte is written and both files
// are closed (see OutputTarget). A stop asked through `progress` is a cancel, with the same
// guarantee. `decoder` chooses how the lines are decoded (see DecoderPath.h), `reading` how the
// dump is read (see ReadingPlan.h); all give the same result. `counts`, where given, receives the
// dump's lines and the image's size.
RunOutcome runConversion(Dialogs& dialogs, FileSystem& files,
                         DecoderPath decoder = DecoderPath::Best, Progress* progress = nullptr,
                         DumpCounts* counts = nullptr, const ReadingOptions& reading = {});

} // namespace vorel
