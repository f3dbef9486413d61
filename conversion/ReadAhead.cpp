/*
 * Reads the dump on a thread of its own, ahead of the consumer. The reader thread opens the text
 * over a byte-counting wrapper, publishes its form, then fills ring blocks in order. The
 * consumer's next() gives back the block it handed out before, waits for the next published one
 * and rethrows its error there. The counters published_, released_ and taken_ keep the reader at
 * most the ring's size ahead.
 */
#include "conversion/ReadAhead.h"

#include <optional>

namespace vorel {

ReadAheadBlocks::ReadAheadBlocks(InputFile& file, std::size_t blockSize, std::size_t blockCount)
    : file_(file), blockSize_(blockSize), ring_(blockCount) {
    for (Block& block : ring_)
        block.bytes.reset(new char[blockSize]);
    reader_ = std::thread([this] { readAll(); });
}

ReadAheadBlocks::~ReadAheadBlocks() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    freed_.notify_one();
    // stop_ wakes a reader waiting for a free block; a reader inside read() is waited for until
    // that read returns.
    reader_.join();
}

void ReadAheadBlocks::publish(std::size_t index) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        formKnown_ = true;
        published_ = index + 1;
    }
    filled_.notify_one();
}

void ReadAheadBlocks::readAll() {
    CountingInput file(file_);
    std::optional<TextInput> text;
    try {
        text.emplace(file);
    } catch (...) {
        // form_ stays the default and publish() sets formKnown_, so form() returns and the first
        // next() rethrows this error.
        ring_[0].error = std::current_exception();
        publish(0);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        form_ = text->form();
        formKnown_ = true;
    }
    filled_.notify_one();

    for (std::size_t index = 0;; ++index) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // With a ring of 4 and released_ 2, indices 2 to 5 may be filled; index 6 would reuse
            // block 2, which the consumer may still hold.
            freed_.wait(lock, [&] { return stop_ || index - released_ < ring_.size(); });
            if (stop_)
                return;
        }
        // The block is the reader's alone until it is published.
        Block& block = ring_[index % ring_.size()];
        bool last = false;
        try {
            block.size = text->read(block.bytes.get(), blockSize_);
            // A read of 0 bytes is the end of the text, handed out as an empty last block.
            last = block.size == 0;
        } catch (...) {
            block.size = 0;
            block.error = std::current_exception();
            last = true;
        }
        block.fileBytesRead = file.count();
        publish(index);
        if (last)
            return;
    }
}

const TextForm& ReadAheadBlocks::form() {
    std::unique_lock<std::mutex> lock(mutex_);
    filled_.wait(lock, [&] { return formKnown_; });
    return form_;
}

std::string_view ReadAheadBlocks::next() {
    if (ended_)
        return {};
    std::unique_lock<std::mutex> lock(mutex_);
    // The release waits until this call because the view returned last time points into that
    // block.
    if (taken_ > released_) {
        // The block handed out last time is done with: the reader may fill it again.
        released_ = taken_;
        freed_.notify_one();
    }
    filled_.wait(lock, [&] { return published_ > taken_; });
    // The block is read unlocked: the reader does not touch a published block before it is
    // released.
    lock.unlock();
    Block& block = ring_[taken_ % ring_.size()];
    ++taken_;
    fileBytesRead_ = block.fileBytesRead;
    if (block.error) {
        ended_ = true;
        std::rethrow_exception(block.error);
    }
    if (block.size == 0)
        ended_ = true;
    return {block.bytes.get(), block.size};
}

} // namespace vorel
