#pragma once

#include "conversion/ConversionRun.h"
#include "conversion/DumpCounts.h"
#include "conversion/Progress.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <string>

namespace vorel::detail {

// How a run ends in either direction once both paths are settled: `write` fills the target
// through a buffer and returns the counts; a cancel leaves the target as it was; an error, seen
// first by `onError`, is named after the input where it names no file. Otherwise the input is
// closed, the target closed and put in its place, and `counts`, where given, gets what was
// written.
template <typename Write, typename OnError>
RunOutcome writeTarget(InputFile& input, const std::string& inputPath, OutputTarget& target,
                       DumpCounts* counts, Write write, OnError onError) {
    DumpCounts written;
    try {
        BufferedWriter writer(target.file());
        written = write(writer);
    } catch (const ConversionCancelled&) {
        return RunOutcome::Cancelled;
    } catch (const Error& error) {
        onError(error);
        if (error.path().empty())
            throw error.withPath(inputPath);
        throw;
    }
    input.close();
    target.file().close();
    target.commit();
    if (counts)
        *counts = written;
    return RunOutcome::Converted;
}

} // namespace vorel::detail
