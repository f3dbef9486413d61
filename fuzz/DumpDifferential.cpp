#include "fuzz/DumpDifferential.h"

#include "conversion/DecoderPath.h"
#include "conversion/DumpConverter.h"
#include "conversion/LineDecoder.h"
#include "conversion/LineReader.h"
#include "conversion/ReadingPlan.h"
#include "conversion/RunDecoder.h"
#include "conversion/TextInput.h"
#include "fuzz/ReferenceDecoder.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"
#include "tests/support/MemoryFiles.h"

#include <iterator>
#include <string_view>
#include <vector>

namespace vorel::fuzz {

namespace {

// Large enough for a zero block, small enough that the image goes out in many writes; and large
// enough for runs of lines.
constexpr std::size_t kSmallWriter = 300;
constexpr std::size_t kLargeWriter = 8192;

// Around the 47 columns of a data line, tiny, and larger than most inputs.
constexpr std::size_t kShortReads[16] = {1,  2,  3,  4,  5,   7,   16,   46,
                                         47, 48, 49, 64, 100, 512, 4096, std::string::npos};
constexpr std::size_t kBufferSizes[16] = {1,  2,  3,  5,  8,  46,  47,   48,
                                          49, 64, 94, 95, 96, 128, 1000, 65536};

std::string printable(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes.substr(0, 100)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
    }
    return bytes.size() > 100 ? text + "..." : text;
}

// After an error only the bytes already written out matter: they must be the image so far.
std::string compareBytes(const std::string& bytes, bool failed, const ReferenceImage& expected) {
    const bool same =
        failed ? expected.image.compare(0, bytes.size(), bytes) == 0 : bytes == expected.image;
    if (same)
        return {};
    return "image of " + std::to_string(bytes.size()) + " bytes '" + printable(bytes) +
           "', the reference has " + std::to_string(expected.image.size()) + " bytes '" +
           printable(expected.image) + "'";
}

// The reader and the decoders, driven as the converter drives them: the run decoder of `path`
// (none for Simple) over the read-ahead, then one line the simple way, and again. The reader's
// small buffers put the ends of its pieces everywhere, which the converter's full-size one cannot.
std::string compareDecoding(std::string_view text, std::size_t perRead, std::size_t bufferSize,
                            DecoderPath path, std::size_t writerCapacity,
                            const ReferenceImage& expected) {
    test::MemoryInput input{std::string(text), perRead};
    test::MemoryOutput output;
    BufferedWriter writer(output, writerCapacity);
    LineReader reader(input, bufferSize);
    const detail::RunDecoder decodeRun =
        reader.form().crLineEnds ? nullptr : detail::runDecoderFor(path);
    ReferenceImage got;
    while (!reader.atEnd()) {
        if (decodeRun) {
            unsigned char* image = writer.reserve(kMaxLineImage);
            const std::size_t room = writer.room();
            const std::size_t readAhead = reader.readAheadSize();
            const detail::DecodedRun run = decodeRun(reader.readAhead(), readAhead, image, room);
            if (run.imageSize > room || run.textSize > readAhead)
                return "run decoder took " + std::to_string(run.textSize) + " of " +
                       std::to_string(readAhead) + " bytes and wrote " +
                       std::to_string(run.imageSize) + " into " + std::to_string(room);
            writer.commit(run.imageSize);
            reader.skipLines(run.textSize, run.lines);
            if (reader.atEnd())
                break;
        }
        const DumpLine line = reader.readLine();
        const LineImage image = decodeLine(line, writer.reserve(kMaxLineImage));
        if (image.status == LineImage::Status::Ok) {
            writer.commit(image.size);
            continue;
        }
        switch (image.status) {
        case LineImage::Status::TooShort:
            got.error = ReferenceImage::Error::TooShort;
            break;
        case LineImage::Status::SeparatorExpected:
            got.error = ReferenceImage::Error::SeparatorExpected;
            break;
        default:
            got.error = ReferenceImage::Error::NotHexDigit;
        }
        got.line = line.number;
        got.column = got.error == ReferenceImage::Error::TooShort ? 0 : image.column;
        break;
    }
    writer.flush();
    if (got.message() != expected.message())
        return std::string(decoderPathName(path)) + " path says '" + got.message() +
               "', the reference '" + expected.message() + "'";
    return compareBytes(output.bytes, got.error != ReferenceImage::Error::None, expected);
}

// The whole converter, reading sequentially with its full read size; or in parallel, with reads of
// `plan`'s size into an output that holds holes, so that chunks begin at every line end, mark and
// bad line.
std::string compareConverter(std::string_view text, std::size_t perRead, const Reading& plan,
                             const ReferenceImage& expected) {
    test::MemoryInput input{std::string(text), perRead};
    const bool sequential = plan.way != Reading::Way::Parallel;
    test::MemoryOutput output(sequential ? 0 : 64); // where it holds holes
    std::string error;
    try {
        BufferedWriter writer(output, kSmallWriter);
        convertDump(input, writer, DecoderPath::Best, nullptr, plan);
    } catch (const Error& e) {
        if (e.code() != 0 || !e.path().empty())
            return "a format error with code " + std::to_string(e.code()) + " and path '" +
                   e.path() + "'";
        error = e.what();
    }
    if (error != expected.message())
        return std::string(sequential ? "" : "parallel, ") + "converter says '" + error +
               "', the reference '" + expected.message() + "'";
    return compareBytes(output.bytes, !error.empty(), expected);
}

// The reader's characters: the reference's, a unit above 0xFF (or a lone last byte) as
// kWideCharacter.
std::string asRead(const Line& line) {
    std::string text;
    for (const Character c : line)
        text += c <= 0xFF ? static_cast<char>(c) : kWideCharacter;
    return text;
}

bool isBlank(const Line& line) {
    return line.find_first_not_of(U" \t") == Line::npos;
}

std::string compareFraming(std::string_view text, std::size_t perRead, std::size_t bufferSize) {
    const std::vector<Line> expected = referenceLines(text);
    test::MemoryInput input{std::string(text), perRead};
    LineReader reader(input, bufferSize);
    std::size_t count = 0;
    while (!reader.atEnd()) {
        const DumpLine line = reader.readLine();
        if (count == expected.size())
            return "a line more than the reference's " + std::to_string(count);
        const std::string kept = asRead(expected[count].substr(0, kDataLineColumns));
        const bool blank = isBlank(expected[count]);
        ++count;
        if (line.number != count || std::string_view(line.text, line.size) != kept ||
            line.blank != blank)
            return "line " + std::to_string(line.number) + " '" +
                   printable(std::string_view(line.text, line.size)) +
                   (line.blank ? "' (blank)" : "'") + ", the reference's line " +
                   std::to_string(count) + " is '" + printable(kept) + (blank ? "' (blank)" : "'");
    }
    if (count != expected.size())
        return std::to_string(count) + " lines, the reference has " +
               std::to_string(expected.size());
    return {};
}

} // namespace

std::string differenceOn(const std::uint8_t* data, std::size_t size, Thoroughness thoroughness) {
    if (size == 0)
        return {};
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t perRead = kShortReads[data[0] & 15];
    const std::size_t bufferSize = kBufferSizes[data[0] >> 4];
    const ReferenceImage expected = referenceConvert(text);
    const bool full = thoroughness == Thoroughness::Full;

    std::string difference = compareFraming(text, perRead, bufferSize);
    static const std::vector<DecoderPath> paths = availableDecoderPaths();
    for (std::size_t i = 0; i < paths.size() && difference.empty(); ++i) {
        if (!full && i != size % paths.size())
            continue;
        // A small writer leaves a run decoder room for a line or two; a large one for runs.
        for (const std::size_t capacity : {kSmallWriter, kLargeWriter})
            if (difference.empty() && (full || (capacity == kSmallWriter) == (size / 4 % 2 == 0)))
                difference =
                    compareDecoding(text, perRead, bufferSize, paths[i], capacity, expected);
    }
    if (difference.empty() && (full || size % 32 == 0))
        difference = compareConverter(text, perRead, Reading{}, expected);
    if (difference.empty() && (full || size % 4 == 2)) {
        Reading parallel;
        parallel.way = Reading::Way::Parallel;
        parallel.readSize = bufferSize;
        parallel.workers = 2 + size % 2;
        parallel.readsPerChunk = 1 + size / 8 % 3;
        difference = compareConverter(text, perRead, parallel, expected);
    }
    if (difference.empty())
        return {};
    return "input '" + printable(text) + "' read " +
           (perRead == std::string::npos ? std::string("whole")
                                         : std::to_string(perRead) + " bytes") +
           " at a time into a buffer of " + std::to_string(bufferSize) + ": " + difference;
}

} // namespace vorel::fuzz
