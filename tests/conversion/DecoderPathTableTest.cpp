// The table of decoder paths: every path has the name VOREL_DECODER takes, Best is the fastest path
// this processor has, and the vector path of the processor the tests run on is among those it has.

#include "conversion/DecoderPath.h"
#include "conversion/RunDecoder.h"
#include "conversion/RunEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorel {
namespace {

bool has(const std::vector<DecoderPath>& paths, DecoderPath path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(DecoderPathTable, NamesEveryPath) {
    const std::pair<const char*, DecoderPath> rows[] = {
        {"best", DecoderPath::Best},         {"simple", DecoderPath::Simple},
        {"portable", DecoderPath::Portable}, {"sse4.1", DecoderPath::Sse41},
        {"avx2", DecoderPath::Avx2},         {"neon", DecoderPath::Neon}};
    for (const auto& [name, expected] : rows) {
        SCOPED_TRACE(name);
        DecoderPath path = DecoderPath::Simple;
        ASSERT_TRUE(decoderPathFromName(name, path));
        EXPECT_EQ(path, expected);
        EXPECT_EQ(std::string(decoderPathName(path)), name);
    }
    DecoderPath path = DecoderPath::Portable;
    EXPECT_FALSE(decoderPathFromName("sse41", path));
    EXPECT_FALSE(decoderPathFromName("", path));
}

TEST(DecoderPathTable, BestIsTheFastestPathThisProcessorHas) {
    const std::vector<DecoderPath> paths = availableDecoderPaths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], DecoderPath::Simple);
    EXPECT_EQ(paths[1], DecoderPath::Portable);
    EXPECT_FALSE(has(paths, DecoderPath::Best));
    for (DecoderPath path : {DecoderPath::Sse41, DecoderPath::Avx2, DecoderPath::Neon}) {
        SCOPED_TRACE(decoderPathName(path));
        EXPECT_EQ(has(paths, path), isDecoderPathAvailable(path));
        EXPECT_EQ(has(paths, path), detail::runDecoderFor(path) != nullptr);
        EXPECT_EQ(has(paths, path), detail::runEncoderFor(path) != nullptr);
    }
    EXPECT_EQ(detail::runDecoderFor(DecoderPath::Best), detail::runDecoderFor(paths.back()));
    EXPECT_EQ(detail::runEncoderFor(DecoderPath::Best), detail::runEncoderFor(paths.back()));
#if defined(__aarch64__)
    // Every arm64 processor has NEON; no x86 path is built there.
    EXPECT_EQ(paths.back(), DecoderPath::Neon);
    EXPECT_FALSE(has(paths, DecoderPath::Sse41));
#elif defined(__x86_64__)
    EXPECT_FALSE(has(paths, DecoderPath::Neon));
    EXPECT_EQ(has(paths, DecoderPath::Sse41), __builtin_cpu_supports("sse4.1") != 0);
#endif
}

} // namespace
} // namespace vorel
