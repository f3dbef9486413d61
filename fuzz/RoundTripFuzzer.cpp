// libFuzzer target: the dump writer's round trip. The input describes an image; its dump, written
// through one encoder and one way of reading picked by the input, must keep the rules of the format
// (DumpRules), be the text the reference encoder writes, and convert back to the same image.

#include "conversion/DumpConverter.h"
#include "conversion/DumpWriter.h"
#include "conversion/ReadingPlan.h"
#include "conversion/RunEncoder.h"
#include "fuzz/DumpRules.h"
#include "platform/Error.h"
#include "tests/support/MemoryFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vorel::DecoderPath;

constexpr std::size_t kShortReads[8] = {1, 7, 16, 17, 255, 256, 4096, std::string::npos};
constexpr std::size_t kWriterSizes[4] = {67, 134, 1000, 4096};

// The bytes of the input, except that 0x00 followed by N stands for N + 1 zeros: runs long enough
// for zero blocks come up often. Cut to whole lines of 16, and to 16 KiB: room for a few dozen
// zero blocks, and fast.
std::string imageOf(const std::uint8_t* data, std::size_t size) {
    std::string image;
    for (std::size_t i = 0; i < size && image.size() < 16384; ++i) {
        if (data[i] == 0 && i + 1 < size)
            image.append(std::size_t{data[++i]} + 1, '\0');
        else
            image += static_cast<char>(data[i]);
    }
    image.resize(std::min<std::size_t>(image.size(), 16384) / 16 * 16);
    return image;
}

std::string dumpOf(const std::string& image, DecoderPath path, vorel::LineEnding ending,
                   std::size_t perRead, std::size_t writerSize) {
    vorel::test::MemoryInput input(image, perRead);
    vorel::test::MemoryOutput output;
    vorel::BufferedWriter writer(output, writerSize);
    vorel::writeDump(input, writer, ending, path, nullptr, 4096);
    return output.bytes;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "round trip: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the encoder, the line ends, the reads and the writer.
    const std::uint8_t pick = data[0];
    static const std::vector<DecoderPath> paths = vorel::availableDecoderPaths();
    const DecoderPath path = paths[pick % paths.size()];
    const vorel::LineEnding ending = pick & 4 ? vorel::LineEnding::CrLf : vorel::LineEnding::Lf;
    const std::size_t perRead = kShortReads[pick >> 3 & 7];
    const std::size_t writerSize = kWriterSizes[pick >> 6];
    const std::string image = imageOf(data + 1, size - 1);
    try {
        const std::string text = dumpOf(image, path, ending, perRead, writerSize);
        const std::string broken = vorel::fuzz::ruleBroken(image, text, ending);
        if (!broken.empty())
            fail(std::string(vorel::decoderPathName(path)) + ": " + broken);
        if (text != dumpOf(image, DecoderPath::Simple, ending, std::string::npos, 4096))
            fail(std::string(vorel::decoderPathName(path)) + " differs from the reference encoder");
        vorel::test::MemoryInput back(text, perRead);
        vorel::test::MemoryOutput output;
        vorel::BufferedWriter writer(output, 4096);
        // Small reads: the full-size buffer of a run is what makes it slow under ASan.
        vorel::Reading plan;
        plan.readSize = 4096;
        vorel::convertDump(back, writer, path, nullptr, plan);
        if (output.bytes != image)
            fail("the dump converts back to other bytes");
    } catch (const vorel::Error& error) {
        fail(error.what());
    }
    return 0;
}
