// The reading thread: the characters, the text's form, a failed read and an early end come out
// on the consuming side as reading in turn gives them.

#include "conversion/ReadAhead.h"

#include "platform/Error.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TextForms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace vorel {
namespace {

// A dump that fails its read after `failAfter` bytes, and counts its reads.
class FailingInput : public InputFile {
public:
    FailingInput(std::string bytes, std::size_t chunk, std::size_t failAfter)
        : inner_(std::move(bytes), chunk), failAfter_(failAfter) {}

    std::size_t read(void* buffer, std::size_t size) override {
        ++reads;
        if (done_ >= failAfter_)
            throw Error::ioError(5, "dump.txt");
        const std::size_t got = inner_.read(buffer, std::min(size, failAfter_ - done_));
        done_ += got;
        return got;
    }
    void close() override {}
    const std::string& path() const override { return inner_.path(); }

    std::atomic<int> reads{0};

private:
    test::MemoryInput inner_;
    std::size_t failAfter_;
    std::size_t done_ = 0;
};

// Everything the source hands out, and the error that ended it, if any.
struct Drained {
    std::string text;
    std::string error;
};

Drained drain(BlockSource& blocks) {
    Drained drained;
    try {
        for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next())
            drained.text += block;
        EXPECT_TRUE(blocks.next().empty()) << "the end stays the end";
    } catch (const Error& error) {
        drained.error = error.what();
    }
    return drained;
}

std::string sampleText() {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text +=
            "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(ReadAhead, HandsOutTheCharactersAndTheFormOfReadingInTurn) {
    const std::string text = sampleText();
    const struct {
        const char* name;
        std::string bytes;
        TextForm::Encoding encoding;
    } rows[] = {
        {"8-bit", text, TextForm::Encoding::EightBit},
        {"UTF-16 LE", test::utf16(text, test::ByteOrder::Little), TextForm::Encoding::Utf16Le},
        {"UTF-16 BE, odd last byte", test::utf16(text, test::ByteOrder::Big) + "x",
         TextForm::Encoding::Utf16Be},
        {"empty", "", TextForm::Encoding::EightBit},
    };
    for (const auto& row : rows)
        for (const std::size_t chunk : {std::size_t{7}, std::string::npos})
            for (const std::size_t blockSize : {1, 64, 4096})
                for (const std::size_t blockCount : {1, 3}) {
                    SCOPED_TRACE(std::string(row.name) + ", reads of " + std::to_string(chunk) +
                                 ", blocks of " + std::to_string(blockSize) + " in a ring of " +
                                 std::to_string(blockCount));
                    test::MemoryInput inTurnFile(row.bytes, chunk);
                    TextBlocks inTurn(inTurnFile, blockSize);
                    test::MemoryInput aheadFile(row.bytes, chunk);
                    ReadAheadBlocks ahead(aheadFile, blockSize, blockCount);
                    EXPECT_EQ(ahead.form().encoding, row.encoding);
                    EXPECT_EQ(drain(ahead).text, drain(inTurn).text);
                    EXPECT_EQ(ahead.fileBytesRead(), row.bytes.size());
                    if (HasFailure())
                        return;
                }
}

// A failed read comes out after every block read before it, as the error it threw; one while
// the start of the text settles its form, with the first block.
TEST(ReadAhead, AFailedReadComesOutInItsPlace) {
    std::string text;
    while (text.size() < 3 * kFormWindow)
        text += sampleText();
    for (const std::size_t failAfter : {std::size_t{0}, std::size_t{100}, 2 * kFormWindow + 7})
        for (const std::size_t blockSize : {3000, 65536}) {
            SCOPED_TRACE("fails after " + std::to_string(failAfter) + ", blocks of " +
                         std::to_string(blockSize));
            Drained inTurn;
            try {
                FailingInput file(text, 5000, failAfter);
                TextBlocks blocks(file, blockSize);
                inTurn = drain(blocks);
            } catch (const Error& error) {
                inTurn.error = error.what();
            }
            ASSERT_EQ(inTurn.error, "I/O error 5");
            FailingInput file(text, 5000, failAfter);
            ReadAheadBlocks ahead(file, blockSize, 2);
            EXPECT_EQ(ahead.form().encoding, TextForm::Encoding::EightBit);
            const Drained drained = drain(ahead);
            EXPECT_EQ(drained.error, inTurn.error);
            EXPECT_TRUE(drained.text == inTurn.text) << drained.text.size() << " characters";
        }
}

// Given up early (an error further on, a cancel), the source stops its thread: the file is read
// no further than the ring holds, and nothing waits for a block nobody takes.
TEST(ReadAhead, StopsReadingWhenGivenUp) {
    const std::string text(1 << 20, 'x');
    for (const int taken : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(taken) + " blocks taken");
        FailingInput file(text, std::string::npos, text.size());
        {
            ReadAheadBlocks ahead(file, 1024, 2);
            for (int i = 0; i < taken; ++i)
                EXPECT_EQ(ahead.next().size(), 1024u);
        }
        // Two reads for the start that settles the form, then the blocks taken and the ring.
        EXPECT_LE(file.reads.load(), 2 + taken + 2) << "reads";
    }
}

} // namespace
} // namespace vorel
