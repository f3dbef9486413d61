#include "conversion/ChunkImage.h"

#include "conversion/LineDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorel {

namespace {

// Every line's image is a whole number of these: a data line one, a zero block sixteen.
constexpr std::size_t kUnit = kDataLineSize;

bool zeroUnit(const unsigned char* bytes) {
    std::uint64_t words[2];
    std::memcpy(words, bytes, sizeof words);
    return (words[0] | words[1]) == 0;
}

} // namespace

ChunkImage::ChunkImage(std::size_t capacity)
    : bytes_(new unsigned char[capacity]), capacity_(capacity) {}

void ChunkImage::clear() {
    used_ = 0;
    gaps_.clear();
    zerosFrom_ = kNoZeros;
}

void ChunkImage::squeezePending() {
    if (zerosFrom_ < used_)
        squeeze(zerosFrom_);
    zerosFrom_ = kNoZeros;
}

void ChunkImage::makeRoom(std::size_t size) {
    squeezePending();
    if (capacity_ - used_ < size)
        grow(size);
}

// The gaps stay in the order of the bytes: the zeros before these are counted first.
void ChunkImage::addZeros(std::size_t size) {
    squeezePending();
    addGap(used_, size);
}

void ChunkImage::addGap(std::size_t at, std::size_t zeros) {
    if (!gaps_.empty() && gaps_.back().at == at)
        gaps_.back().zeros += zeros;
    else
        gaps_.push_back({at, zeros});
}

// The runs of a zero block's size or more among the bytes from `from` on, looked for a unit at a
// time, become gaps; the bytes after each move up.
void ChunkImage::squeeze(std::size_t from) {
    std::size_t kept = from;      // the first byte not yet moved or dropped
    std::size_t to = from;        // where it goes
    std::size_t zerosFrom = from; // where the run of zero units before `unit` begins
    const auto cut = [&](std::size_t zerosEnd) {
        std::memmove(bytes_.get() + to, bytes_.get() + kept, zerosFrom - kept);
        to += zerosFrom - kept;
        addGap(to, zerosEnd - zerosFrom);
        kept = zerosEnd;
    };
    const std::size_t end = from + (used_ - from) / kUnit * kUnit;
    for (std::size_t unit = from; unit < end; unit += kUnit) {
        if (zeroUnit(bytes_.get() + unit))
            continue;
        if (unit - zerosFrom >= kZeroBlockSize)
            cut(unit);
        zerosFrom = unit + kUnit;
    }
    if (end - zerosFrom >= kZeroBlockSize)
        cut(end);
    if (kept == to)
        return;
    std::memmove(bytes_.get() + to, bytes_.get() + kept, used_ - kept);
    used_ = to + (used_ - kept);
}

// Never needed once the zeros are squeezed out (the image stays within a third of the text), but
// a larger image is still right.
void ChunkImage::grow(std::size_t size) {
    const std::size_t capacity = std::max(2 * capacity_, used_ + size);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[capacity]);
    std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

void ChunkImage::writeTo(BufferedWriter& output) const {
    std::size_t from = 0;
    for (const Gap& gap : gaps_) {
        output.append(bytes_.get() + from, gap.at - from);
        output.addZeros(gap.zeros);
        from = gap.at;
    }
    output.append(bytes_.get() + from, used_ - from);
}

} // namespace vorel
