#include "conversion/DecoderPath.h"

#include "conversion/RunDecoder.h"
#include "conversion/RunEncoder.h"

#include <cstring>

namespace vorel {

namespace {

struct NamedPath {
    DecoderPath path;
    const char* name;
};

constexpr NamedPath kNames[] = {{DecoderPath::Best, "best"},
                                {DecoderPath::Simple, "simple"},
                                {DecoderPath::Portable, "portable"},
                                {DecoderPath::Sse41, "sse4.1"},
                                {DecoderPath::Avx2, "avx2"}};

} // namespace

bool isDecoderPathAvailable(DecoderPath path) {
    switch (path) {
    case DecoderPath::Sse41:
        return detail::sse41Decoder() != nullptr;
    case DecoderPath::Avx2:
        return detail::avx2Decoder() != nullptr;
    default:
        return true;
    }
}

const char* decoderPathName(DecoderPath path) {
    for (const NamedPath& named : kNames)
        if (named.path == path)
            return named.name;
    return "";
}

bool decoderPathFromName(const char* name, DecoderPath& path) {
    for (const NamedPath& named : kNames)
        if (std::strcmp(named.name, name) == 0) {
            path = named.path;
            return true;
        }
    return false;
}

namespace detail {

RunDecoder runDecoderFor(DecoderPath path) {
    switch (path) {
    case DecoderPath::Best:
        if (const RunDecoder avx2 = avx2Decoder())
            return avx2;
        if (const RunDecoder sse41 = sse41Decoder())
            return sse41;
        return decodePortable;
    case DecoderPath::Simple:
        return nullptr;
    case DecoderPath::Portable:
        return decodePortable;
    case DecoderPath::Sse41:
        return sse41Decoder();
    case DecoderPath::Avx2:
        return avx2Decoder();
    }
    return nullptr;
}

RunEncoder runEncoderFor(DecoderPath path) {
    switch (path) {
    case DecoderPath::Best:
        if (const RunEncoder avx2 = avx2Encoder())
            return avx2;
        if (const RunEncoder sse41 = sse41Encoder())
            return sse41;
        return encodePortable;
    case DecoderPath::Simple:
        return encodeSimple;
    case DecoderPath::Portable:
        return encodePortable;
    case DecoderPath::Sse41:
        return sse41Encoder();
    case DecoderPath::Avx2:
        return avx2Encoder();
    }
    return nullptr;
}

} // namespace detail

} // namespace vorel
