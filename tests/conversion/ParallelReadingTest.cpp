// Chunks decoded in parallel: wherever the chunks begin, the image and the first error are those
// of sequential reading; a line of any length is read to its end by its chunk's worker; a failed
// read comes out in its place; the images stay small; the workers stop when the run gives up.

#include "conversion/ParallelReading.h"
#include "conversion/DumpConverter.h"
#include "conversion/LineDecoder.h"
#include "conversion/ReadingPlan.h"
#include "platform/Error.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TextForms.h"
#include "tests/support/WorkersShown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vorel {
namespace {

using test::kLine;
using test::kLineImage;
using test::repeated;

struct Outcome {
    std::string image;
    std::string error;
};

Outcome convert(InputFile& input, const Reading& plan, std::size_t holeBlock = 0,
                std::size_t writerCapacity = 300) {
    test::MemoryOutput output(holeBlock);
    Outcome outcome;
    try {
        BufferedWriter writer(output, writerCapacity);
        convertDump(input, writer, DecoderPath::Best, nullptr, plan);
    } catch (const Error& error) {
        outcome.error = error.what();
    }
    outcome.image = output.bytes;
    return outcome;
}

Outcome convert(const std::string& text, const Reading& plan, std::size_t holeBlock = 0,
                std::size_t writerCapacity = 300) {
    test::MemoryInput input(text);
    return convert(input, plan, holeBlock, writerCapacity);
}

// Workers whose chunks are `readsPerChunk` reads of `readSize`, each into the same buffer.
Reading parallel(std::size_t readSize, unsigned workers, unsigned readsPerChunk = 1) {
    Reading plan;
    plan.way = Reading::Way::Parallel;
    plan.readSize = readSize;
    plan.workers = workers;
    plan.readsPerChunk = readsPerChunk;
    return plan;
}

// The image and the error of sequential reading (`sequential`, with a writer of one line's room,
// which writes out the whole image before a bad line); before an error, a part of that image.
void expectAsSequential(const std::string& text, const Outcome& sequential, const Reading& plan,
                        std::size_t holeBlock = 0) {
    const Outcome got = convert(text, plan, holeBlock);
    ASSERT_EQ(got.error, sequential.error);
    if (got.error.empty())
        ASSERT_TRUE(got.image == sequential.image) << got.image.size() << " bytes";
    else
        ASSERT_TRUE(sequential.image.compare(0, got.image.size(), got.image) == 0);
}

Outcome sequential(const std::string& text) {
    return convert(text, Reading{}, 0, kMaxLineImage);
}

TEST(ParallelReading, GivesTheImageAndErrorOfSequentialReadingWhereverChunksBegin) {
    // More than the 65,536 characters that settle the line ends, with CR line ends.
    const std::string crLines = test::withCrLineEnds(repeated(kLine + "\n", 1400));
    const struct {
        const char* name;
        std::string head; // chunks begin at every character after it, and at a few within it
        std::string text;
    } rows[] = {
        {"LF and CR LF, zero blocks between data lines", "",
         repeated(kLine + "\r\nSTE\n" + kLine + "  ....\n", 3)},
        {"CR line ends, with CR LF and LF among them", crLines,
         "STE\r" + kLine + "\r\n" + kLine + "\n\r" + kLine + "\r\r\n" + kLine},
        // The CR is the 49th character: chunks of 49 begin after it.
        {"a lone CR in the first line and an LF at the end of the window",
         kLine + " \r0G" + std::string(65484, ' '), "\n" + kLine + "\r" + kLine + "\n"},
        {"a lone CR in the first line and an LF just past the window",
         kLine + " \r0G" + std::string(65485, ' '), "\n" + kLine + "\r" + kLine + "\r"},
        {"a lone CR dropped in an LF file", "", repeated("0\r0" + kLine.substr(2) + "\r\n", 4)},
        {"blank lines, long and short", "",
         repeated(kLine + "\n\n" + std::string(60, ' ') + "\n", 3)},
        {"a mark inside a line, then a line", "", repeated(kLine + "\x1A junk\n", 3)},
        {"two marks in a line end the dump", "", kLine + "\n00\x1A x \x1A\n" + kLine + "\n"},
        {"a mark at a line start ends the dump", "", repeated(kLine + "\n", 3) + "\x1A" + kLine},
        {"a bad line after good ones is numbered with them", "",
         repeated(kLine + "\n\n", 3) + "00 01 0G" + kLine.substr(8) + "\n" + kLine},
        {"a short line after good ones", "", repeated(kLine + "\r\n", 3) + "00 01\r\n" + kLine},
        {"a UTF-8 mark before the first line", "", "\xEF\xBB\xBF" + repeated(kLine + "\n", 3)},
        {"UTF-16 is read sequentially", "",
         test::utf16(repeated(kLine + "\r\nSTE\n", 3), test::ByteOrder::Little)},
        {"the last line without a line end", "", repeated(kLine + "\n", 3) + "STE"},
    };
    for (const auto& row : rows) {
        std::vector<std::size_t> readSizes;
        const std::size_t from = row.head.empty() ? 1 : row.head.size();
        for (std::size_t size = from; size <= row.head.size() + row.text.size() + 1; ++size)
            readSizes.push_back(size);
        if (!row.head.empty())
            readSizes.insert(readSizes.end(), {49, 4093});
        // Each text also with a bad line after it, whose number counts every line before it.
        for (const std::string& text : {row.head + row.text, row.head + row.text + "\r\n00 zz"}) {
            const Outcome expected = sequential(text);
            for (const std::size_t readSize : readSizes) {
                SCOPED_TRACE(
                    std::string(row.name) +
                    (text.size() > row.head.size() + row.text.size() ? ", bad line after" : "") +
                    ", chunks of " + std::to_string(readSize));
                const unsigned workers = test::workersShown(readSize, 2 + readSize % 2);
                expectAsSequential(text, expected, parallel(readSize, workers), readSize % 2 * 64);
                expectAsSequential(text, expected,
                                   parallel(readSize, std::min(workers, 2u), 2 + readSize % 2));
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// A CR LF split between two reads of a chunk's search for its first line is one line end, not
// a CR and a blank line: the byte after a read is read to tell. A read of the search is the read
// size long, with what is read after it, and a chunk holds several reads: every chunk's first
// line end here is a CR that is a read's last byte.
TEST(ParallelReading, ACrLfAtAReadsEndIsOneLineEnd) {
    for (const std::size_t readSize : {40, 100, 1000, 3000})
        for (const unsigned readsPerChunk : {2u, 3u, 4u}) {
            const std::size_t read = readSize + std::min<std::size_t>(readSize, 1024);
            const std::size_t chunk = readSize * readsPerChunk;
            // CR line ends settled by the window of the first 65,536 characters.
            std::string text;
            while (text.size() < 65600)
                text += kLine + "\r";
            for (std::size_t k = text.size() / chunk + 1, lines = 0; lines < 12; ++k, ++lines) {
                const std::size_t cr = k * chunk + read - 2; // the first read's last byte
                text += kLine;
                text += std::string(cr - text.size(), '.') + "\r\n";
            }
            for (const std::string& dump : {text, text + "00 zz\r" + kLine}) {
                SCOPED_TRACE("reads of " + std::to_string(readSize) + ", " +
                             std::to_string(readsPerChunk) + " a chunk" +
                             (dump.size() > text.size() ? ", bad line after" : ""));
                expectAsSequential(dump, sequential(dump), parallel(readSize, 2, readsPerChunk));
                if (HasFatalFailure())
                    return;
            }
        }
}

// A line is read to its end by the worker of the chunk it begins in, and classified by all of
// it: the chunks inside it hold no line of their own.
TEST(ParallelReading, ReadsALineLongerThanManyChunksToItsEnd) {
    const std::string far(300000, '.');
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"a data line with a long tail", kLine + far + "\n" + kLine + "\r\nSTE\n" + kLine},
        {"a long blank line", kLine + "\n" + std::string(300000, ' ') + "\t\n" + kLine},
        {"a long line of blanks that is no blank line", kLine + "\n" + far + "x\n" + kLine},
        {"a second mark far into a line ends the dump",
         kLine + "\x1A" + far + "\x1A\n" + kLine + "\n"},
        {"a long line, CR-ended", test::withCrLineEnds(kLine + far + "\n" + kLine + "\n" + kLine)},
    };
    for (const auto& row : rows)
        for (const std::size_t readSize : {1000, 4096, 65536}) {
            SCOPED_TRACE(std::string(row.name) + ", chunks of " + std::to_string(readSize));
            for (const unsigned readsPerChunk : {1u, 4u})
                expectAsSequential(row.text, sequential(row.text),
                                   parallel(readSize, 3, readsPerChunk));
        }
}

// A dump whose reads fail from `failFrom` on, sequentially or at offsets.
class FailingInput : public InputFile {
public:
    FailingInput(std::string bytes, std::uint64_t failFrom)
        : inner_(std::move(bytes)), failFrom_(failFrom) {}

    std::size_t read(void* buffer, std::size_t size) override {
        const std::size_t got = readAt(buffer, size, offset_);
        offset_ += got;
        return got;
    }
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
        ++reads;
        if (offset + size > failFrom_)
            throw Error::ioError(5, "dump.txt");
        return inner_.readAt(buffer, size, offset);
    }
    void close() override {}
    const std::string& path() const override { return inner_.path(); }
    std::optional<std::uint64_t> size() const override { return inner_.size(); }
    bool readsAtOffsets() const override { return true; }

    std::atomic<int> reads{0};

private:
    test::MemoryInput inner_;
    std::uint64_t failFrom_;
    std::uint64_t offset_ = 0;
};

// The first fault in the file's order is the one reported, whichever worker met its own first.
TEST(ParallelReading, TheFirstFaultInTheFilesOrderWins) {
    // Past the start of the file, which settles its form before any chunk is cut.
    const std::string text = repeated(kLine + "\n", 3000);
    const std::size_t line = kLine.size() + 1;
    const std::string bad = text.substr(0, 2000 * line) + "00 zz\n" + text.substr(2001 * line);
    const std::string marked = text.substr(0, 2000 * line) + "\x1A" + text.substr(2000 * line);
    const struct {
        const char* name;
        std::string text;
        std::uint64_t failFrom;
        std::string error;
        std::string image;
    } rows[] = {
        {"a failed read before a bad line", bad, 1500 * line, "I/O error 5", ""},
        {"a bad line before a failed read", bad, 2500 * line,
         "Line 2001: too short for 16 hex pairs", ""},
        {"a failed read after a mark at a line start", marked, 2500 * line, "",
         repeated(kLineImage, 2000)},
        {"a failed read of the rest of a long line", kLine + std::string(100000, '.') + "\n" + text,
         80000, "I/O error 5", ""},
    };
    for (const auto& row : rows)
        for (const unsigned workers : {2u, 5u}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(workers) + " workers");
            FailingInput input(row.text, row.failFrom);
            const Outcome outcome = convert(input, parallel(4096, workers, workers - 1));
            EXPECT_EQ(outcome.error, row.error);
            if (row.error.empty()) {
                EXPECT_TRUE(outcome.image == row.image) << outcome.image.size() << " bytes";
            }
        }
}

// A chunk's image holds its zero blocks as counts before it outgrows the room it was made with,
// however they mix with data lines: a chunk of text never takes more than half its size as image,
// where the zeros alone would be five times its size.
TEST(ParallelReading, ImagesHoldZeroBlocksAsCounts) {
    for (const std::string& pair : {"STE\n" + kLine + "\n", "STE\r" + kLine + "\r"}) {
        const std::string text = repeated(pair, 20000);
        test::MemoryInput input(text);
        const std::size_t chunkSize = 65536;
        TextForm form;
        form.crLineEnds = pair[3] == '\r';
        ParallelChunks chunks(input, form, text.size(), detail::runDecoderFor(DecoderPath::Best),
                              chunkSize, 2);
        std::size_t count = 0;
        for (const DecodedChunk* chunk = chunks.next(); chunk; chunk = chunks.next(), ++count)
            EXPECT_LE(chunk->image.bytesHeld(), chunkSize / 2 + kMaxLineImage) << "chunk " << count;
        EXPECT_EQ(count, (text.size() + chunkSize - 1) / chunkSize);
    }
}

// A dump of one data line of 256 GiB, which a worker would take many seconds to read through.
class LongLine : public InputFile {
public:
    static constexpr std::uint64_t kSize = std::uint64_t{256} << 30;

    std::size_t read(void*, std::size_t) override { return 0; }
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
        ++reads;
        if (offset >= kSize)
            return 0;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSize - offset));
        // A data line's 47 columns, then dots.
        char* bytes = static_cast<char*>(buffer);
        std::memset(bytes, '.', count);
        if (offset < kLine.size())
            kLine.copy(bytes, std::min(count, kLine.size() - static_cast<std::size_t>(offset)),
                       static_cast<std::size_t>(offset));
        return count;
    }
    void close() override {}
    const std::string& path() const override { return path_; }

    std::atomic<int> reads{0};

private:
    std::string path_ = "long line";
};

// Given up early (an error further on, a cancel), the source stops its workers: the file is read
// no further than the chunks in flight, and a worker reading on through a long line stops too.
TEST(ParallelReading, StopsReadingWhenGivenUp) {
    const std::string text = repeated(kLine + "\n", 20000);
    for (const int taken : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(taken) + " chunks taken");
        FailingInput input(text, text.size() + 1);
        {
            ParallelChunks chunks(input, TextForm{}, text.size(), nullptr, 1024, 2);
            for (int i = 0; i < taken; ++i)
                ASSERT_NE(chunks.next(), nullptr);
        }
        // One read a chunk, for the chunks taken and the four in flight.
        EXPECT_LE(input.reads.load(), taken + 4) << "reads";
    }

    LongLine longLine;
    {
        ParallelChunks chunks(longLine, TextForm{}, LongLine::kSize, nullptr, 1024, 2);
        // Into the line's rest: the chunks in flight are read, and the first read on from there.
        while (longLine.reads.load() < 6)
            std::this_thread::yield();
    }
    // Of four million reads of 64 KiB.
    EXPECT_LT(longLine.reads.load(), 1000000) << "reads";
}

} // namespace
} // namespace vorel
