#include "conversion/ReadingPlan.h"

#include "platform/Processors.h"

#include <algorithm>
#include <cstring>

namespace vorel {

ReadingPlan planReading(const InputFile& input, const ReadingOptions& options) {
    ReadingPlan plan;
    plan.blockSize = options.blockSize;
    plan.span = options.span;
    const unsigned processors = usableProcessors();
    plan.workers = options.workers != 0 ? options.workers : std::min(processors, kMostWorkers);
    const std::optional<std::uint64_t> size = input.size();
    using Way = ReadingPlan::Way;
    if (!size || !input.readsAtOffsets())
        return plan;
    if (options.way) {
        plan.way = *options.way;
        return plan;
    }
    if (plan.workers >= 2 && *size >= std::uint64_t{plan.workers} * plan.takenSize())
        plan.way = Way::SideBySide;
    return plan;
}

namespace {

struct NamedWay {
    ReadingPlan::Way way;
    const char* name;
};

constexpr NamedWay kNames[] = {{ReadingPlan::Way::InTurn, "in-turn"},
                               {ReadingPlan::Way::SideBySide, "side-by-side"}};

} // namespace

const char* readingWayName(ReadingPlan::Way way) {
    for (const NamedWay& named : kNames)
        if (named.way == way)
            return named.name;
    return "";
}

bool readingWayFromName(const char* name, ReadingPlan::Way& way) {
    for (const NamedWay& named : kNames)
        if (std::strcmp(named.name, name) == 0) {
            way = named.way;
            return true;
        }
    return false;
}

} // namespace vorel
