#pragma once

#include "conversion/ChunkImage.h"
#include "conversion/DumpCounts.h"
#include "conversion/LineDecoder.h"
#include "conversion/LineReader.h"
#include "conversion/RunDecoder.h"
#include "conversion/ZeroBlockLines.h"
#include "platform/BufferedWriter.h"

#include <cstdint>
#include <optional>

namespace vorel {

// The first line that breaks the format: its number as the reader counted it, and what is wrong.
struct LineFault {
    std::uint64_t line;
    LineImage image;
};

namespace detail {

// Takes `size` bytes written into the image; `zeroBlocks` when the lines they came from may hold
// zero blocks. The writer of a file takes them as they are; a block's image holds its zero blocks
// as counts (ChunkImage.h).
inline void commitImage(BufferedWriter& output, std::size_t size, bool) {
    output.commit(size);
}
inline void commitImage(ChunkImage& image, std::size_t size, bool zeroBlocks) {
    image.commit(size, zeroBlocks);
}

// The lines of a run of common lines: data lines give 16 bytes, zero-block lines 256.
inline void countRun(DumpCounts& counts, const DecodedRun& run) {
    const std::uint64_t zeroBlocks =
        (run.imageSize - run.lines * kDataLineSize) / (kZeroBlockSize - kDataLineSize);
    counts.zeroBlockLines += zeroBlocks;
    counts.dataLines += run.lines - zeroBlocks;
    counts.imageBytes += run.imageSize;
}

} // namespace detail

// The loop of a conversion: every line the reader yields until it is at its end, decoded into
// `output`, the common ones a run at a time by `decodeRun` (null: line by line). Stops at the
// first bad line and returns it; its image and those after it are not in `output`. Adds the lines
// of each kind and the image's size to `counts`.
//
// `Image` is where the image goes: the writer of the output file (BufferedWriter) or the image of
// one chunk (ChunkImage). Either gives room with reserve(), takes what was written with commit(),
// and takes zeros with addZeros(); runs of zero blocks go to it as counts, their zeros never made,
// where countsZeroBlocks() says so (holes in a file, counts in a chunk's image).
//
// With `lastPiece`, the loop also returns, with no fault, at the first line start once the reader
// has taken more pieces of text than that: a run that goes a read at a time. reader.ended() tells
// it from the end.
template <typename Image>
std::optional<LineFault> decodeLines(LineReader& reader, Image& output,
                                     detail::RunDecoder decodeRun, DumpCounts& counts,
                                     std::uint64_t lastPiece = ~std::uint64_t{0}) {
    // The run decoders frame LF and CR LF line ends only: a text with CR line ends goes line by
    // line.
    const bool lfLineEnds = !reader.form().crLineEnds;
    if (!lfLineEnds)
        decodeRun = nullptr;
    const bool countZeroBlocks = lfLineEnds && output.countsZeroBlocks();
    while (reader.piecesTaken() <= lastPiece && !reader.atEnd()) {
        if (countZeroBlocks) {
            const detail::DecodedRun zeros =
                detail::countZeroBlockLines(reader.readAhead(), reader.readAheadSize());
            if (zeros.lines > 0) {
                output.addZeros(zeros.imageSize);
                reader.skipLines(zeros.textSize, zeros.lines);
                detail::countRun(counts, zeros);
                continue;
            }
        }
        if (decodeRun) {
            // The common lines in one go, straight from the reader's piece to the image.
            unsigned char* image = output.reserve(kMaxLineImage);
            const detail::DecodedRun run =
                decodeRun(reader.readAhead(), reader.readAheadSize(), image, output.room());
            // Each data line gives 16 bytes: any more are zero blocks.
            detail::commitImage(output, run.imageSize, run.imageSize > run.lines * kDataLineSize);
            reader.skipLines(run.textSize, run.lines);
            detail::countRun(counts, run);
            if (reader.atEnd())
                break;
        }
        // The line the run decoder stopped at: whatever it is, the simple path decides.
        const DumpLine line = reader.readLine();
        const LineImage image = decodeLine(line, output.reserve(kMaxLineImage));
        if (image.status != LineImage::Status::Ok)
            return LineFault{line.number, image};
        detail::commitImage(output, image.size, image.size == kZeroBlockSize);
        counts.imageBytes += image.size;
        if (image.size == kZeroBlockSize)
            ++counts.zeroBlockLines;
        else if (image.size == kDataLineSize)
            ++counts.dataLines;
        else
            ++counts.blankLines;
    }
    return std::nullopt;
}

} // namespace vorel
