// The dump writer: its text line by line against the rules it follows, every encoder against the
// others, and the round trip: every dump it writes converts back to the same image through every
// decoder.

#include "conversion/DumpWriter.h"
#include "conversion/DumpConverter.h"
#include "conversion/RunEncoder.h"
#include "fuzz/DumpRules.h"
#include "platform/Error.h"
#include "tests/support/MemoryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace vorel {
namespace {

// An image in memory whose size is known beforehand, as a regular file's is.
class SizedInput : public test::MemoryInput {
public:
    SizedInput(const std::string& bytes, std::size_t perRead)
        : MemoryInput(bytes, perRead), size_(bytes.size()) {}
    std::optional<std::uint64_t> size() const override { return size_; }

private:
    std::uint64_t size_;
};

struct Written {
    std::string text;
    DumpCounts counts;
    std::string error;
};

Written dump(const std::string& image, DecoderPath path, LineEnding ending = LineEnding::Lf,
             std::size_t perRead = std::string::npos, std::size_t writerCapacity = 1 << 16,
             bool sizeKnown = true, std::size_t readSize = kDumpWriterReadSize) {
    test::MemoryInput pipe(image, perRead);
    SizedInput file(image, perRead);
    test::MemoryOutput output;
    BufferedWriter writer(output, writerCapacity);
    Written written;
    try {
        written.counts = writeDump(sizeKnown ? static_cast<InputFile&>(file) : pipe, writer, ending,
                                   path, nullptr, readSize);
    } catch (const Error& error) {
        written.error = error.what();
    }
    written.text = output.bytes;
    return written;
}

std::string convertBack(const std::string& text, DecoderPath path) {
    test::MemoryInput input(text);
    test::MemoryOutput output;
    BufferedWriter writer(output);
    convertDump(input, writer, path);
    return output.bytes;
}

std::vector<DecoderPath> availablePaths() {
    std::vector<DecoderPath> paths = {DecoderPath::Best};
    for (DecoderPath path : availableDecoderPaths())
        paths.push_back(path);
    return paths;
}

std::string zeros(std::size_t count) {
    return std::string(count, '\0');
}

const std::string kZeroLine = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\n";

struct Fixture {
    const char* name;
    std::string image;
    std::string text;
};

TEST(DumpWriter, WritesTheLinesOfTheFixtures) {
    std::string counting;
    for (int i = 0; i < 16; ++i)
        counting += static_cast<char>(i);
    const std::string edges("\x1F\x20\x41\x7E\x7F\x80\xFF\x2E\x5C\x22\x09\x0A\x0D\x1A\x61\x00", 16);
    const Fixture fixtures[] = {
        {"the empty image", "", ""},
        {"bytes 00 to 0F", counting,
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\n"},
        {"the text column's edges", edges,
         "1F 20 41 7E 7F 80 FF 2E 5C 22 09 0A 0D 1A 61 00  . A~....\\\"....a.\n"},
        {"256 zeros", zeros(256), "STE\n"},
        {"240 zeros stay data lines", zeros(240),
         [] {
             std::string t;
             for (int i = 0; i < 15; ++i)
                 t += kZeroLine;
             return t;
         }()},
        // 600 zeros: two zero blocks, then data lines for the rest.
        {"600 zeros and 8 bytes", zeros(600) + "ABCDEFGH",
         [] {
             std::string t = "STE\nSTE\n";
             for (int i = 0; i < 5; ++i)
                 t += kZeroLine;
             return t + "00 00 00 00 00 00 00 00 41 42 43 44 45 46 47 48  ........ABCDEFGH\n";
         }()},
        // The run of zeros starts in mid-line: no line from offset 0 has 256 zeros ahead.
        {"256 zeros from offset 8", "12345678" + zeros(256) + "abcdefgh",
         [] {
             std::string t = "31 32 33 34 35 36 37 38 00 00 00 00 00 00 00 00  12345678........\n";
             for (int i = 0; i < 15; ++i)
                 t += kZeroLine;
             return t + "00 00 00 00 00 00 00 00 61 62 63 64 65 66 67 68  ........abcdefgh\n";
         }()},
        {"a data line between zero blocks", zeros(256) + counting + zeros(256),
         "STE\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\nSTE\n"},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        for (DecoderPath path : availablePaths()) {
            SCOPED_TRACE(decoderPathName(path));
            EXPECT_EQ(dump(fixture.image, path).text, fixture.text);
            std::string crLf;
            for (char c : fixture.text)
                crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            EXPECT_EQ(dump(fixture.image, path, LineEnding::CrLf).text, crLf);
        }
    }
}

TEST(DumpWriter, CountsTheLinesItWrites) {
    const Written written = dump(zeros(600) + "ABCDEFGH" + zeros(512), DecoderPath::Best);
    EXPECT_EQ(written.counts.dataLines, 6u);
    EXPECT_EQ(written.counts.zeroBlockLines, 4u);
    EXPECT_EQ(written.counts.blankLines, 0u);
    EXPECT_EQ(written.counts.imageBytes, 1120u);
}

// An image that a dump cannot hold fails whole: with its size known, before anything is written.
TEST(DumpWriter, RefusesALengthThatIsNoMultipleOf16) {
    for (std::size_t size : {1, 15, 17, 255, 257, 4097}) {
        SCOPED_TRACE(size);
        const std::string message = "The image is " + std::to_string(size) +
                                    " bytes long; a dump holds whole lines of 16 bytes";
        const Written known = dump(std::string(size, 'x'), DecoderPath::Best);
        EXPECT_EQ(known.error, message);
        EXPECT_EQ(known.text, "");
        const Written pipe =
            dump(std::string(size, 'x'), DecoderPath::Best, LineEnding::Lf, 7, 1 << 16, false);
        EXPECT_EQ(pipe.error, message);
    }
}

// Images made to put zero runs everywhere the rule can go wrong: runs of each length around a zero
// block's, starting at each place in a line, between random bytes that hold every byte value.
std::vector<std::string> roundTripImages() {
    std::mt19937_64 random(2026);
    const auto randomBytes = [&random](std::size_t count) {
        std::string bytes(count, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 255 + 1);
        return bytes;
    };
    std::vector<std::string> images;
    for (std::size_t run = 224; run <= 288; ++run)
        for (std::size_t start = 0; start < 16; ++start) {
            std::string image = randomBytes(start + 16 * (run % 3)) + zeros(run);
            image += randomBytes((16 - image.size() % 16) % 16 + 16 * (start % 2));
            images.push_back(image);
        }
    std::string every(256, '\0');
    std::iota(every.begin(), every.end(), 0);
    std::shuffle(every.begin(), every.end(), random);
    images.push_back(every);
    // Longer images: runs of zeros of random lengths, some past several zero blocks.
    for (int i = 0; i < 8; ++i) {
        std::string image;
        while (image.size() < 20000)
            image += randomBytes(random() % 600) + zeros(random() % (i % 2 ? 300 : 1500));
        image.resize(image.size() / 16 * 16);
        images.push_back(image);
    }
    return images;
}

TEST(DumpWriter, RoundTripsThroughEveryEncoderAndDecoder) {
    const std::vector<DecoderPath> paths = availablePaths();
    const std::size_t shortReads[] = {1, 7, 16, 100, 256, 4096, std::string::npos};
    const std::size_t writers[] = {67, 200, 1 << 16};
    // Reads of a line, of less than a zero block, and of a little more.
    const std::size_t readSizes[] = {16, 48, 250, 300, kDumpWriterReadSize};
    std::size_t shape = 0;
    for (const std::string& image : roundTripImages()) {
        SCOPED_TRACE("an image of " + std::to_string(image.size()) + " bytes");
        ++shape;
        for (LineEnding ending : {LineEnding::Lf, LineEnding::CrLf}) {
            const Written reference = dump(image, DecoderPath::Simple, ending);
            ASSERT_EQ(reference.error, "");
            ASSERT_EQ(fuzz::ruleBroken(image, reference.text, ending), "");
            for (DecoderPath path : paths) {
                SCOPED_TRACE(decoderPathName(path));
                // Reads and writes cut at every kind of place, from one image to the next.
                const std::size_t perRead =
                    shortReads[(shape + image.size()) % std::size(shortReads)];
                const std::size_t writer = writers[shape % std::size(writers)];
                const std::size_t readSize = readSizes[(shape / 3) % std::size(readSizes)];
                const Written written =
                    dump(image, path, ending, perRead, writer, shape % 2 == 0, readSize);
                ASSERT_EQ(written.text, reference.text)
                    << "reads of at most " << perRead << ", writer " << writer << ", reads of "
                    << readSize;
                ASSERT_EQ(written.counts.imageBytes, image.size());
                ASSERT_EQ(convertBack(written.text, path), image);
            }
        }
    }
}

// Each encoder alone, given exactly the lines it may read: a read past them shows under ASan, a
// write past their text shows in the guard after it.
TEST(DumpWriter, EncodersStayWithinTheirLines) {
    std::mt19937_64 random(7);
    for (DecoderPath path : availablePaths()) {
        SCOPED_TRACE(decoderPathName(path));
        const detail::RunEncoder encode = detail::runEncoderFor(path);
        for (std::size_t lines = 0; lines <= 9; ++lines)
            for (bool crLf : {false, true}) {
                const std::vector<unsigned char> bytes = [&] {
                    std::vector<unsigned char> b(lines * 16);
                    for (unsigned char& c : b)
                        c = static_cast<unsigned char>(random() % 255 + 1);
                    return b;
                }();
                const std::unique_ptr<unsigned char[]> image(new unsigned char[bytes.size()]);
                std::copy(bytes.begin(), bytes.end(), image.get());
                const std::size_t size = lines * (detail::kDumpLineSize + crLf);
                std::string out(size + 64, '#');
                EXPECT_EQ(encode(image.get(), lines, out.data(), crLf), lines);
                EXPECT_EQ(out.substr(size), std::string(64, '#'));
                // A zero line stops it there, the lines before written.
                if (lines > 0) {
                    std::fill_n(image.get() + (lines - 1) * 16, 16, 0);
                    EXPECT_EQ(encode(image.get(), lines, out.data(), crLf), lines - 1);
                }
            }
    }
}

} // namespace
} // namespace vorel
