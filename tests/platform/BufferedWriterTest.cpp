// The write buffer over a file that holds holes: which zeros become holes, and that the file's
// bytes are those of the same pieces written out in full.

#include "platform/BufferedWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorel {
namespace {

// Keeps the bytes as a file would, with the holes apart: [offset, size) each.
class HoleyOutput : public OutputFile {
public:
    explicit HoleyOutput(std::size_t block) : block_(block) {}

    void write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
    }
    void close() override {}
    const std::string& path() const override { return path_; }
    std::size_t holeBlockSize() const override { return block_; }
    void skipZeros(std::size_t size) override {
        // Holes side by side are one to the file.
        if (!holes.empty() && holes.back().offset + holes.back().size == bytes.size())
            holes.back().size += size;
        else
            holes.push_back({bytes.size(), size});
        bytes.append(size, '\0');
    }

    struct Hole {
        std::size_t offset, size;
        bool operator==(const Hole& other) const {
            return offset == other.offset && size == other.size;
        }
    };
    std::string bytes;
    std::vector<Hole> holes;

private:
    std::size_t block_;
    std::string path_ = "holey";
};

std::ostream& operator<<(std::ostream& out, const HoleyOutput::Hole& hole) {
    return out << "[" << hole.offset << ", +" << hole.size << ")";
}

// A piece of an image: `size` bytes of data ('d'), zeros handed over with addZeros() ('z'), zeros
// written into the buffer as a decoder writes them ('w'), or data or zeros appended from where a
// block's image holds them ('a', 'A').
struct Piece {
    char kind;
    std::size_t size;
};

TEST(BufferedWriter, WholeBlocksOfZerosBecomeHolesAndNothingElse) {
    struct Row {
        const char* name;
        std::size_t capacity;
        std::vector<Piece> pieces;
        std::vector<HoleyOutput::Hole> holes; // with blocks of 64 bytes
    } rows[] = {
        {"zeros alone", 1024, {{'z', 640}}, {{0, 640}}},
        {"zeros less than a block", 1024, {{'z', 63}}, {}},
        {"zeros after data", 1024, {{'d', 10}, {'z', 200}}, {{64, 128}}},
        {"zeros between data", 1024, {{'d', 70}, {'z', 130}, {'d', 1}}, {{128, 64}}},
        {"a final partial block keeps its zeros", 1024, {{'z', 100}}, {{0, 64}}},
        {"zeros a decoder wrote", 1024, {{'d', 1}, {'w', 300}, {'d', 1}}, {{64, 192}}},
        {"zeros written, then handed over", 1024, {{'d', 1}, {'w', 90}, {'z', 100}}, {{64, 64}}},
        {"zeros across buffer flushes",
         128,
         {{'d', 5}, {'w', 120}, {'w', 120}, {'w', 120}},
         {{64, 256}}},
        {"zeros across unaligned flushes",
         100,
         {{'d', 5}, {'w', 400}, {'d', 1}},
         {{128, 64}, {320, 64}}}, // a block cut by a flush keeps its zeros
        {"many zeros through a small buffer",
         128,
         {{'d', 3}, {'z', 100000}, {'d', 3}},
         {{64, 99904}}},
        {"data only", 256, {{'d', 1000}}, {}},
        {"zeros in a large appended piece", 256, {{'d', 5}, {'A', 400}, {'d', 1}}, {{64, 320}}},
        {"appended zeros and zeros handed over after them",
         256,
         {{'d', 5}, {'A', 100}, {'z', 200}},
         {{64, 192}}},
        {"a small appended piece and zeros handed over after it",
         1024,
         {{'d', 5}, {'A', 100}, {'z', 200}},
         {{64, 192}}},
        {"appended data around zeros", 256, {{'a', 70}, {'z', 300}, {'a', 700}}, {{128, 192}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HoleyOutput output(64);
        std::string expected;
        {
            BufferedWriter writer(output, row.capacity);
            ASSERT_TRUE(writer.makesHoles());
            for (const Piece& piece : row.pieces) {
                if (piece.kind == 'z') {
                    writer.addZeros(piece.size);
                    expected.append(piece.size, '\0');
                    continue;
                }
                if (piece.kind == 'a' || piece.kind == 'A') {
                    std::string bytes;
                    for (std::size_t i = 0; i < piece.size; ++i)
                        bytes += piece.kind == 'a' ? static_cast<char>(1 + i % 255) : '\0';
                    writer.append(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size());
                    expected += bytes;
                    continue;
                }
                for (std::size_t i = 0; i < piece.size; ++i) {
                    const char byte = piece.kind == 'd' ? static_cast<char>(1 + i % 255) : '\0';
                    *writer.reserve(1) = static_cast<unsigned char>(byte);
                    writer.commit(1);
                    expected += byte;
                }
            }
            writer.flush();
        }
        EXPECT_TRUE(output.bytes == expected);
        EXPECT_EQ(output.holes, row.holes);
    }
}

// A file that holds no holes (the default of the file layer) gets every zero written.
TEST(BufferedWriter, ZerosAreWrittenWhereTheFileHoldsNoHoles) {
    class PlainOutput : public OutputFile {
    public:
        void write(const void* data, std::size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
            ++writes;
        }
        void close() override {}
        const std::string& path() const override { return path_; }
        std::string bytes;
        int writes = 0;

    private:
        std::string path_ = "plain";
    } output;
    BufferedWriter writer(output, 1000);
    EXPECT_FALSE(writer.makesHoles());
    *writer.reserve(1) = 7;
    writer.commit(1);
    writer.addZeros(200000);
    writer.flush();
    EXPECT_EQ(output.bytes, "\x07" + std::string(200000, '\0'));
    // The skipped zeros of OutputFile's own skipZeros() go out in large writes too.
    output.bytes.clear();
    output.writes = 0;
    output.OutputFile::skipZeros(200000);
    EXPECT_EQ(output.bytes, std::string(200000, '\0'));
    EXPECT_LE(output.writes, 4);
}

} // namespace
} // namespace vorel
