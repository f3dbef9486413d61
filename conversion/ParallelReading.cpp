#include "conversion/ParallelReading.h"

#include "conversion/LineReader.h"
#include "conversion/TextSource.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace vorel {

namespace {

constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;

// Each read goes on beyond its part of the chunk, as far as that part or this: the last line of
// most chunks ends within it. (Tests read a few bytes at a time, so that the ends land everywhere.)
constexpr std::size_t kOverlap = 1024;
std::size_t overlapOf(std::size_t readSize) {
    return std::min(readSize, kOverlap);
}
// The rest of a longer line is read in ever larger reads, up to this.
constexpr std::size_t kMostReadOn = std::size_t{64} << 10;

// Thrown through the reader when the source stops while a worker reads on through a long line.
struct Abandoned {};

} // namespace

// The text is the worker's, not the slot's: read into the same buffer read after read, it stays
// in the worker's processor cache, and only the image, a third of its size at most (ChunkImage.h),
// goes to the run.
struct ParallelChunks::WorkerText {
    // Room for a read with what is read after it, or for a read of a long last line.
    explicit WorkerText(std::size_t readSize)
        : buffer(new char[std::max(readSize + overlapOf(readSize), kMostReadOn)]) {}
    std::unique_ptr<char[]> buffer;
};

// The characters of one chunk for a LineReader, read at their offsets into the worker's buffer a
// read at a time: the chunk from its first line on, then on past its end until its last line
// ends. Each read within the chunk takes a little more after its part, where the last line of
// the chunk most likely ends; a longer line is read on in ever larger reads.
class ParallelChunks::ChunkText : public TextSource {
public:
    ChunkText(ParallelChunks& source, WorkerText& text, std::uint64_t begin, std::uint64_t end)
        : source_(source), buffer_(text.buffer.get()), begin_(begin), end_(end) {}

    // Where the first line that begins in the chunk begins, in the file, by the rule of
    // ParallelReading.h; `end` when no line begins in the chunk.
    std::uint64_t firstLine();

    const TextForm& form() override { return source_.form_; }
    std::string_view next() override {
        std::uint64_t at = offset_;
        std::string_view text;
        if (!pending_.empty()) {
            at = pendingAt_;
            text = std::exchange(pending_, {});
        } else {
            text = offset_ < end_ ? readInChunk() : readOn();
        }
        // A run decoder takes what it is given to its end: the lines after the chunk's end come
        // apart, where the reader stops before them.
        if (at < end_ && end_ - at < text.size()) {
            pending_ = text.substr(static_cast<std::size_t>(end_ - at));
            pendingAt_ = end_;
            text = text.substr(0, static_cast<std::size_t>(end_ - at));
        }
        return text;
    }
    std::uint64_t fileBytesRead() const override { return offset_; }

private:
    // The byte after got[i], which may be the first of the next read; 0 at the end of the file.
    char byteAfter(std::string_view got, std::size_t i, std::uint64_t at) {
        char after = 0;
        if (i + 1 < got.size())
            after = got[i + 1];
        else
            source_.readFully(&after, 1, at + i + 1);
        return after;
    }
    std::string_view readInChunk() {
        return readSome(
            static_cast<std::size_t>(std::min<std::uint64_t>(source_.readSize_, end_ - offset_)) +
            overlapOf(source_.readSize_));
    }
    std::string_view readOn() {
        if (source_.stopping_.load(std::memory_order_relaxed))
            throw Abandoned{};
        const std::size_t size = readOn_;
        readOn_ = std::min(2 * readOn_, kMostReadOn);
        return readSome(size);
    }
    std::string_view readSome(std::size_t size) {
        const std::size_t got = source_.readFully(buffer_, size, offset_);
        offset_ += got;
        return {buffer_, got};
    }

    ParallelChunks& source_;
    char* buffer_;
    std::uint64_t begin_;
    std::uint64_t end_;
    std::uint64_t offset_ = 0; // of the next read
    std::string_view pending_; // the rest of a read, handed out next
    std::uint64_t pendingAt_ = 0;
    std::size_t readOn_ = 4 * kOverlap;
};

std::uint64_t ParallelChunks::ChunkText::firstLine() {
    offset_ = begin_;
    if (begin_ == source_.form_.markSize)
        return begin_;
    offset_ = begin_ - 1;
    for (;;) {
        const std::uint64_t at = offset_;
        const std::string_view got = readInChunk();
        // Up to the chunk's last byte, exclusive: a line end there begins the next chunk's line.
        const std::size_t searched =
            static_cast<std::size_t>(std::min<std::uint64_t>(got.size(), end_ - 1 - at));
        std::optional<std::size_t> start;
        if (!form().crLineEnds) {
            if (const void* lf = std::memchr(got.data(), kLf, searched))
                start = static_cast<std::size_t>(static_cast<const char*>(lf) - got.data()) + 1;
        } else {
            for (std::size_t i = 0; i < searched && !start; ++i) {
                if (got[i] == kLf)
                    start = i + 1;
                else if (got[i] == kCr)
                    start = i + 1 + (byteAfter(got, i, at) == kLf ? 1 : 0);
            }
        }
        if (start) {
            if (at + *start >= end_)
                return end_;
            // A CR that is the read's last byte, with the LF after it: the line begins in the
            // next read, read from there.
            if (*start > got.size()) {
                offset_ = at + *start;
            } else {
                pending_ = got.substr(*start);
                pendingAt_ = at + *start;
            }
            return at + *start;
        }
        // Nothing more to search: the chunk's end is reached, or the file ended early (it shrank:
        // its close reports that).
        if (got.empty() || at + got.size() >= end_ - 1)
            return end_;
    }
}

// Room for half the chunk's size, and for its last line, which may end past the chunk: more than
// the third the image takes at most, so that zeros among data lines stay in place until room runs
// short (ChunkImage.h) and most images go to the file whole.
ParallelChunks::Slot::Slot(std::size_t chunkSize) : chunk(chunkSize / 2 + kMaxLineImage) {}

ParallelChunks::ParallelChunks(InputFile& file, const TextForm& form, std::uint64_t fileSize,
                               detail::RunDecoder decodeRun, std::size_t chunkSize,
                               unsigned workers, std::size_t readSize)
    : file_(file), form_(form), fileSize_(fileSize), decodeRun_(decodeRun), chunkSize_(chunkSize),
      readSize_(readSize != 0 ? std::min(readSize, chunkSize) : chunkSize),
      chunkCount_(static_cast<std::size_t>((fileSize + chunkSize - 1) / chunkSize)) {
    // The run decodes too, while its next chunk is not done: `workers` threads in all, the
    // run's among them, on as many processors.
    const unsigned threads = std::max(workers, 1u);
    const std::size_t slots = 2 * std::size_t{threads};
    slots_.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i)
        slots_.emplace_back(chunkSize);
    // Made here, where running out of memory is the caller's error, not the end of a worker. The
    // last is the run's.
    texts_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        texts_.emplace_back(readSize_);
    try {
        for (unsigned i = 0; i + 1 < threads; ++i)
            workers_.emplace_back([this, &text = texts_[i]] { work(text); });
    } catch (const std::system_error&) {
        // A thread the system would not start: the run and the workers started so far decode
        // every chunk.
    }
}

ParallelChunks::~ParallelChunks() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopping_.store(true, std::memory_order_relaxed);
    slotFreed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void ParallelChunks::work(WorkerText& text) {
    for (;;) {
        std::size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            slotFreed_.wait(lock, [&] { return stop_ || started_ == chunkCount_ || slotFree(); });
            if (stop_ || started_ == chunkCount_)
                return;
            index = started_++;
        }
        if (!decodeTaken(index, text))
            return;
    }
}

bool ParallelChunks::decodeTaken(std::size_t index, WorkerText& text) {
    // The slot is this thread's alone until it is done.
    Slot& slot = slots_[index % slots_.size()];
    try {
        decode(index, slot, text);
    } catch (const Abandoned&) {
        return false;
    } catch (...) {
        slot.error = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.done = true;
    }
    chunkDone_.notify_one();
    return true;
}

std::size_t ParallelChunks::readFully(char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const std::size_t count = file_.readAt(buffer + got, size - got, offset + got);
        if (count == 0)
            break;
        got += count;
    }
    return got;
}

void ParallelChunks::decode(std::size_t index, Slot& slot, WorkerText& workerText) {
    DecodedChunk& chunk = slot.chunk;
    chunk.image.clear();
    chunk.lines = 0;
    chunk.counts = {};
    chunk.fault.reset();
    chunk.endsInput = false;
    // The text begins after its byte-order mark, which a chunk as small as a test's may hold.
    const auto clamp = [this](std::uint64_t offset) {
        return std::min(std::max<std::uint64_t>(offset, form_.markSize), fileSize_);
    };
    const std::uint64_t begin = clamp(index * std::uint64_t{chunkSize_});
    const std::uint64_t end = clamp((index + 1) * std::uint64_t{chunkSize_});
    chunk.fileEnd = end;
    if (begin == end)
        return;
    ChunkText source(*this, workerText, begin, end);
    const std::uint64_t first = source.firstLine();
    if (first == end)
        return; // all of it within a line that began before it
    LineReader reader(source, end - first);
    chunk.fault = decodeLines(reader, chunk.image, decodeRun_, chunk.counts);
    chunk.lines = reader.linesRead();
    chunk.endsInput = reader.endedAtMark();
}

const DecodedChunk* ParallelChunks::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ > released_) {
        // The chunk handed out last time is done with: a worker may decode another into its slot.
        Slot& slot = slots_[(taken_ - 1) % slots_.size()];
        slot.done = false;
        slot.error = nullptr;
        released_ = taken_;
        slotFreed_.notify_one();
    }
    if (taken_ == chunkCount_)
        return nullptr;
    Slot& slot = slots_[taken_ % slots_.size()];
    while (!slot.done) {
        // Rather than wait for its chunk, the run decodes the next one that no worker took: on as
        // many threads as processors, no processor stands idle while the run would sleep.
        if (started_ < chunkCount_ && slotFree()) {
            const std::size_t index = started_++;
            lock.unlock();
            decodeTaken(index, texts_.back());
            lock.lock();
            continue;
        }
        chunkDone_.wait(lock);
    }
    lock.unlock();
    ++taken_;
    if (slot.error)
        std::rethrow_exception(slot.error);
    return &slot.chunk;
}

} // namespace vorel
