#include "conversion/DecoderPath.h"

#include "conversion/RunDecoder.h"
#include "conversion/RunEncoder.h"

#include <cstring>

namespace vorel {

namespace detail {

namespace {

RunDecoder lineByLine() {
    return nullptr;
}
RunDecoder portableDecoder() {
    return decodePortable;
}
RunEncoder simpleEncoder() {
    return encodeSimple;
}
RunEncoder portableEncoder() {
    return encodePortable;
}

// Every path but Best, slowest first: Best is the last one the processor has. A path is there when
// its encoder is, which the build and the processor decide alike for its decoder.
struct PathEntry {
    DecoderPath path;
    const char* name;
    RunDecoder (*decoder)(); // null for Simple, which decodes a line at a time
    RunEncoder (*encoder)(); // null where the build or the processor lacks the path
};

constexpr PathEntry kPaths[] = {
    {DecoderPath::Simple, "simple", lineByLine, simpleEncoder},
    {DecoderPath::Portable, "portable", portableDecoder, portableEncoder},
    {DecoderPath::Sse41, "sse4.1", sse41Decoder, sse41Encoder},
    {DecoderPath::Avx2, "avx2", avx2Decoder, avx2Encoder},
    {DecoderPath::Neon, "neon", neonDecoder, neonEncoder},
};

constexpr const char* kBestName = "best";

const PathEntry* entryOf(DecoderPath path) {
    for (const PathEntry& entry : kPaths)
        if (entry.path == path)
            return &entry;
    return nullptr;
}

bool available(const PathEntry& entry) {
    return entry.encoder() != nullptr;
}

// The fastest path the processor has.
const PathEntry& best() {
    const PathEntry* fastest = &kPaths[0];
    for (const PathEntry& entry : kPaths)
        if (available(entry))
            fastest = &entry;
    return *fastest;
}

} // namespace

RunDecoder runDecoderFor(DecoderPath path) {
    const PathEntry* entry = path == DecoderPath::Best ? &best() : entryOf(path);
    return entry && available(*entry) ? entry->decoder() : nullptr;
}

RunEncoder runEncoderFor(DecoderPath path) {
    const PathEntry* entry = path == DecoderPath::Best ? &best() : entryOf(path);
    return entry ? entry->encoder() : nullptr;
}

} // namespace detail

bool isDecoderPathAvailable(DecoderPath path) {
    if (path == DecoderPath::Best)
        return true;
    const detail::PathEntry* entry = detail::entryOf(path);
    return entry && detail::available(*entry);
}

std::vector<DecoderPath> availableDecoderPaths() {
    std::vector<DecoderPath> paths;
    for (const detail::PathEntry& entry : detail::kPaths)
        if (detail::available(entry))
            paths.push_back(entry.path);
    return paths;
}

const char* decoderPathName(DecoderPath path) {
    if (path == DecoderPath::Best)
        return detail::kBestName;
    const detail::PathEntry* entry = detail::entryOf(path);
    return entry ? entry->name : "";
}

bool decoderPathFromName(const char* name, DecoderPath& path) {
    if (std::strcmp(name, detail::kBestName) == 0) {
        path = DecoderPath::Best;
        return true;
    }
    for (const detail::PathEntry& entry : detail::kPaths)
        if (std::strcmp(entry.name, name) == 0) {
            path = entry.path;
            return true;
        }
    return false;
}

} // namespace vorel
