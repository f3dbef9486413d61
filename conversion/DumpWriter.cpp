#include "conversion/DumpWriter.h"

#include "conversion/LineDecoder.h"
#include "conversion/RunEncoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace vorel {

namespace {

constexpr std::size_t kLine = kDataLineSize;
constexpr std::size_t kLinesPerZeroBlock = kZeroBlockSize / kLine;
// Besides what one read asks for, the buffer keeps what is left of the last read.
constexpr std::size_t kLeftOver = kZeroBlockSize + kLine;

// The image, read in large reads into one buffer. What the writer has not taken yet, a line
// begun or the zero lines that may still start a zero block, moves to the buffer's start before
// the next read.
class ImageReads {
public:
    ImageReads(InputFile& file, Progress* progress, std::size_t readSize)
        : file_(file), progress_(progress), total_(file.size()),
          buffer_(new unsigned char[kLeftOver + readSize]), readSize_(readSize) {}

    const unsigned char* data() const { return buffer_.get() + pos_; }
    std::size_t wholeLines() const { return (end_ - pos_) / kLine; }
    bool ended() const { return ended_; }
    std::uint64_t reads() const { return reads_; }
    void skipLines(std::size_t lines) { pos_ += lines * kLine; }
    std::uint64_t bytesRead() const { return read_; }
    std::size_t partLeft() const { return end_ - pos_; }

    // Reads the next part after what is left; false at the end of the image.
    bool read() {
        if (progress_ && progress_->stopRequested())
            throw ConversionCancelled{};
        const std::size_t left = end_ - pos_;
        std::memmove(buffer_.get(), buffer_.get() + pos_, left);
        pos_ = 0;
        end_ = left;
        const std::size_t got = file_.read(buffer_.get() + end_, readSize_);
        end_ += got;
        read_ += got;
        if (progress_)
            progress_->update(read_, total_);
        ended_ = got == 0;
        ++reads_;
        return !ended_;
    }

private:
    InputFile& file_;
    Progress* progress_;
    std::optional<std::uint64_t> total_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t readSize_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    std::uint64_t reads_ = 0;
};

// The zero lines at `bytes`, of `lines`, up to a zero block's.
std::size_t zeroLines(const unsigned char* bytes, std::size_t lines) {
    const std::size_t most = std::min(lines, kLinesPerZeroBlock);
    std::size_t count = 0;
    while (count < most && std::all_of(bytes + count * kLine, bytes + (count + 1) * kLine,
                                       [](unsigned char byte) { return byte == 0; }))
        ++count;
    return count;
}

void putText(BufferedWriter& output, const char* text, std::size_t size) {
    std::memcpy(output.reserve(size), text, size);
    output.commit(size);
}

} // namespace

Error imageLengthError(std::uint64_t size) {
    return Error::format("The image is " + std::to_string(size) +
                         " bytes long; a dump holds whole lines of 16 bytes");
}

namespace {

// writeDump a read at a time.
class DumpWriting : public detail::Steps {
public:
    DumpWriting(InputFile& image, BufferedWriter& output, LineEnding ending, DecoderPath path,
                Progress* progress, std::size_t readSize)
        : output_(output), encode_(detail::runEncoderFor(path)), crLf_(ending == LineEnding::CrLf),
          lineSize_(detail::kDumpLineSize + crLf_), zeroBlock_(crLf_ ? "STE\r\n" : "STE\n"),
          image_(image, progress, readSize) {
        if (const std::optional<std::uint64_t> size = image.size(); size && *size % kLine != 0)
            throw imageLengthError(*size);
        static constexpr unsigned char kZeros[kLine] = {};
        detail::writeDumpLine(kZeros, zeroLine_, crLf_);
    }

    bool step() override {
        if (!started_) {
            started_ = true;
            more_ = image_.read();
            return true;
        }
        const std::uint64_t reads = image_.reads();
        while (image_.reads() == reads)
            if (!writeSome())
                return finish();
        return true;
    }
    const DumpCounts& counts() const override { return counts_; }

private:
    // Writes the lines up to the next read, or reads; false at the end of the image.
    bool writeSome() {
        const std::size_t lines = image_.wholeLines();
        if (lines == 0) {
            if (!more_)
                return false;
            more_ = image_.read();
            return true;
        }
        // The data lines up to the next zero line, as many as the writer has room for.
        char* out = reinterpret_cast<char*>(output_.reserve(lineSize_));
        const std::size_t room = std::min(lines, output_.room() / lineSize_);
        const std::size_t encoded = encode_(image_.data(), room, out, crLf_);
        output_.commit(encoded * lineSize_);
        image_.skipLines(encoded);
        counts_.dataLines += encoded;
        if (encoded == room)
            return true;
        // A zero line: the start of a zero block, or of a shorter run of zero lines, or of one the
        // next read may show to be either.
        const std::size_t zeros = zeroLines(image_.data(), lines - encoded);
        if (zeros == kLinesPerZeroBlock) {
            putText(output_, zeroBlock_, std::strlen(zeroBlock_));
            image_.skipLines(kLinesPerZeroBlock);
            ++counts_.zeroBlockLines;
        } else if (zeros == lines - encoded && more_) {
            more_ = image_.read();
        } else {
            for (std::size_t i = 0; i < zeros; ++i)
                putText(output_, zeroLine_, lineSize_);
            image_.skipLines(zeros);
            counts_.dataLines += zeros;
        }
        return true;
    }
    bool finish() {
        if (image_.partLeft() != 0)
            throw imageLengthError(image_.bytesRead());
        output_.flush();
        counts_.imageBytes = image_.bytesRead();
        return false;
    }

    BufferedWriter& output_;
    detail::RunEncoder encode_;
    bool crLf_;
    std::size_t lineSize_;
    const char* zeroBlock_;
    char zeroLine_[detail::kDumpLineSize + 1];
    ImageReads image_;
    bool started_ = false;
    bool more_ = false;
    DumpCounts counts_;
};

} // namespace

std::unique_ptr<detail::Steps> detail::startDumpWriting(InputFile& image, BufferedWriter& output,
                                                        LineEnding ending, DecoderPath path,
                                                        Progress* progress, std::size_t readSize) {
    return std::make_unique<DumpWriting>(image, output, ending, path, progress, readSize);
}

DumpCounts writeDump(InputFile& image, BufferedWriter& output, LineEnding ending, DecoderPath path,
                     Progress* progress, std::size_t readSize) {
    const std::unique_ptr<detail::Steps> steps =
        detail::startDumpWriting(image, output, ending, path, progress, readSize);
    while (steps->step()) {
    }
    return steps->counts();
}

} // namespace vorel
