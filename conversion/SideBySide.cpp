#include "conversion/SideBySide.h"

#include "conversion/BlockSource.h"
#include "conversion/LineReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>

namespace vorel {

namespace {

constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;

// Read with each block beyond its end: the last line of most blocks ends within it.
constexpr std::size_t kOverlap = 1024;
// The rest of a longer line is read in pieces that grow up to this.
constexpr std::size_t kMostReadOn = std::size_t{64} << 10;

// Thrown through the reader when the source stops while a worker reads on through a long line.
struct Abandoned {};

// Where the first line that begins in a block begins: an index into `text`, whose first byte is the
// one before the block and which holds `size` bytes; `blockEnd` (where the block ends) when none
// does.
std::size_t firstLineStart(const char* text, std::size_t blockEnd, std::size_t size,
                           bool crLineEnds) {
    if (!crLineEnds) {
        const void* lf = std::memchr(text, kLf, blockEnd - 1);
        return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1 : blockEnd;
    }
    for (std::size_t i = 0; i + 1 < blockEnd; ++i) {
        if (text[i] == kLf)
            return i + 1;
        if (text[i] == kCr)
            return i + 1 < size && text[i + 1] == kLf ? std::min(i + 2, blockEnd) : i + 1;
    }
    return blockEnd;
}

} // namespace

struct SideBySideBlocks::ReadOn {
    std::unique_ptr<char[]> buffer;
};

// The characters of one block for a LineReader: the block from its first line on, then what was
// read past its end, then the rest of its last line, read on until that line ends.
class SideBySideBlocks::BlockText : public BlockSource {
public:
    BlockText(SideBySideBlocks& source, std::string_view block, std::string_view after,
              std::uint64_t readOnFrom, ReadOn& readOn)
        : source_(source), block_(block), after_(after), offset_(readOnFrom), readOn_(readOn) {}

    const TextForm& form() override { return source_.form_; }
    std::string_view next() override {
        if (handedOut_ < 2) {
            const std::string_view text = handedOut_++ == 0 ? block_ : after_;
            if (!text.empty())
                return text;
        }
        if (source_.stopping_.load(std::memory_order_relaxed))
            throw Abandoned{};
        if (!readOn_.buffer)
            readOn_.buffer.reset(new char[kMostReadOn]);
        const std::size_t got = source_.file_.readAt(readOn_.buffer.get(), piece_, offset_);
        offset_ += got;
        piece_ = std::min(2 * piece_, kMostReadOn);
        return {readOn_.buffer.get(), got};
    }
    std::uint64_t fileBytesRead() const override { return offset_; }

private:
    SideBySideBlocks& source_;
    std::string_view block_;
    std::string_view after_;
    int handedOut_ = 0;
    std::uint64_t offset_;
    std::size_t piece_ = 4 * kOverlap;
    ReadOn& readOn_;
};

SideBySideBlocks::Slot::Slot(std::size_t blockSize)
    : text(new char[1 + blockSize + kOverlap]), block(blockSize / 2 + kMaxLineImage) {}

SideBySideBlocks::SideBySideBlocks(InputFile& file, const TextForm& form, std::uint64_t fileSize,
                                   detail::BlockDecoder decodeBlock, std::size_t blockSize,
                                   unsigned workers)
    : file_(file), form_(form), fileSize_(fileSize), decodeBlock_(decodeBlock),
      blockSize_(blockSize),
      blockCount_(static_cast<std::size_t>((fileSize + blockSize - 1) / blockSize)) {
    const std::size_t slots = 2 * std::size_t{std::max(workers, 1u)};
    slots_.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i)
        slots_.emplace_back(blockSize);
    try {
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // The workers started so far do the work; with none, the caller reads in turn.
        if (workers_.empty())
            throw;
    }
}

SideBySideBlocks::~SideBySideBlocks() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopping_.store(true, std::memory_order_relaxed);
    slotFreed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void SideBySideBlocks::work() {
    ReadOn readOn;
    for (;;) {
        std::size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            slotFreed_.wait(lock, [&] {
                return stop_ || started_ == blockCount_ || started_ - released_ < slots_.size();
            });
            if (stop_ || started_ == blockCount_)
                return;
            index = started_++;
        }
        // The slot is this worker's alone until it is done.
        Slot& slot = slots_[index % slots_.size()];
        try {
            decode(index, slot, readOn);
        } catch (const Abandoned&) {
            return;
        } catch (...) {
            slot.error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slot.done = true;
        }
        blockDone_.notify_one();
    }
}

std::size_t SideBySideBlocks::readFully(char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const std::size_t count = file_.readAt(buffer + got, size - got, offset + got);
        if (count == 0)
            break;
        got += count;
    }
    return got;
}

void SideBySideBlocks::decode(std::size_t index, Slot& slot, ReadOn& readOn) {
    DecodedBlock& block = slot.block;
    block.image.clear();
    block.lines = 0;
    block.counts = {};
    block.fault.reset();
    block.endsInput = false;
    // The text begins after its byte-order mark, which a block as small as a test's may hold.
    const auto clamp = [this](std::uint64_t offset) {
        return std::min(std::max<std::uint64_t>(offset, form_.markSize), fileSize_);
    };
    const std::uint64_t begin = clamp(index * std::uint64_t{blockSize_});
    const std::uint64_t end = clamp((index + 1) * std::uint64_t{blockSize_});
    block.fileEnd = end;
    if (begin == end)
        return;
    // The byte before the block says whether a line begins at its first byte.
    const std::size_t back = begin == form_.markSize ? 0 : 1;
    char* text = slot.text.get();
    const std::size_t size = static_cast<std::size_t>(end - begin);
    const std::size_t got = readFully(text, back + size + kOverlap, begin - back);
    // A file that ended early (it shrank: its close reports that) ends the text there.
    const std::size_t blockEnd = std::min(got, back + size);
    if (blockEnd <= back)
        return;
    const std::size_t first = back == 0 ? 0 : firstLineStart(text, blockEnd, got, form_.crLineEnds);
    if (first == blockEnd)
        return; // all of it within a line that began before it
    BlockText source(*this, {text + first, blockEnd - first}, {text + blockEnd, got - blockEnd},
                     begin - back + got, readOn);
    LineReader reader(source, blockEnd - first);
    block.fault = decodeLines(reader, block.image, decodeBlock_, block.counts);
    block.lines = reader.linesRead();
    block.endsInput = reader.endedAtMark();
}

const DecodedBlock* SideBySideBlocks::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ > released_) {
        // The block handed out last time is done with: a worker may decode another into its slot.
        Slot& slot = slots_[(taken_ - 1) % slots_.size()];
        slot.done = false;
        slot.error = nullptr;
        released_ = taken_;
        slotFreed_.notify_one();
    }
    if (taken_ == blockCount_)
        return nullptr;
    Slot& slot = slots_[taken_ % slots_.size()];
    blockDone_.wait(lock, [&] { return slot.done; });
    lock.unlock();
    ++taken_;
    if (slot.error)
        std::rethrow_exception(slot.error);
    return &slot.block;
}

} // namespace vorel
