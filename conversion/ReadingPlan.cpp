/*
 * Settles how a dump is read. The worker count is filled in, and the way falls back to sequential
 * when the size is unknown or the input cannot be read at offsets. A way asked for is kept;
 * otherwise parallel is chosen by file size.
 */
#include "conversion/ReadingPlan.h"

#include "platform/Processors.h"

#include <algorithm>
#include <cstring>

namespace vorel {

Reading planReading(const InputFile& input, const Reading& asked) {
    Reading plan = asked;
    // Sequential is the result of every early return.
    plan.way = Reading::Way::Sequential;
    if (plan.workers == 0)
        plan.workers = std::min(usableProcessors(), kMostWorkers);
    const std::optional<std::uint64_t> size = input.size();
    if (!size || !input.readsAtOffsets())
        return plan;
    if (asked.way != Reading::Way::Either) {
        plan.way = asked.way;
        return plan;
    }
    // With 4 workers and readsPerChunk 4, the file must hold at least 16 times readSize.
    if (plan.workers >= 2 && *size >= std::uint64_t{plan.workers} * plan.chunkSize())
        plan.way = Reading::Way::Parallel;
    return plan;
}

// Names match exactly, case included; on false `way` is left as it was.
bool readingWayFromName(const char* name, Reading::Way& way) {
    if (std::strcmp(name, "sequential") == 0)
        way = Reading::Way::Sequential;
    else if (std::strcmp(name, "parallel") == 0)
        way = Reading::Way::Parallel;
    else
        return false;
    return true;
}

} // namespace vorel
