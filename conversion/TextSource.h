#pragma once

#include "conversion/Progress.h"
#include "conversion/TextInput.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace vorel {

// The characters of a dump text (as TextInput hands them on) in a sequence of pieces, for
// LineReader: each what one read brought, into one buffer again and again, or a chunk of the file
// a read at a time (ParallelReading.h).
class TextSource {
public:
    virtual ~TextSource() = default;
    // The text's form, settled from its start.
    virtual const TextForm& form() = 0;
    // The next piece, valid until the next call; empty only at the end of the text.
    virtual std::string_view next() = 0;
    // The bytes of the file that the pieces so far came from: what progress is counted in.
    virtual std::uint64_t fileBytesRead() const = 0;
};

// A file, with the bytes read from it counted.
class CountingInput : public InputFile {
public:
    explicit CountingInput(InputFile& inner) : inner_(inner) {}

    std::size_t read(void* buffer, std::size_t size) override {
        const std::size_t got = inner_.read(buffer, size);
        count_ += got;
        return got;
    }
    void close() override { inner_.close(); }
    const std::string& path() const override { return inner_.path(); }
    std::optional<std::uint64_t> size() const override { return inner_.size(); }
    std::uint64_t count() const { return count_; }

private:
    InputFile& inner_;
    std::uint64_t count_ = 0;
};

// A file read sequentially from its start through readAt(): for a file already read at offsets,
// after which read() may go on anywhere.
class PositionalReads : public InputFile {
public:
    explicit PositionalReads(InputFile& inner) : inner_(inner) {}

    std::size_t read(void* buffer, std::size_t size) override {
        const std::size_t got = inner_.readAt(buffer, size, offset_);
        offset_ += got;
        return got;
    }
    void close() override { inner_.close(); }
    const std::string& path() const override { return inner_.path(); }
    std::optional<std::uint64_t> size() const override { return inner_.size(); }

private:
    InputFile& inner_;
    std::uint64_t offset_ = 0;
};

// Reads the text sequentially into one buffer of its own, a read at a time, on the run's thread.
class SequentialText : public TextSource {
public:
    // Reads the start of the file, which settles the text's form.
    SequentialText(InputFile& file, std::size_t readSize)
        : file_(file), text_(file_), size_(bufferSize(file, readSize)), buffer_(new char[size_]) {}

    const TextForm& form() override { return text_.form(); }
    std::string_view next() override { return {buffer_.get(), text_.read(buffer_.get(), size_)}; }
    std::uint64_t fileBytesRead() const override { return file_.count(); }

private:
    // The read size, or less for a file known to be smaller: a small dump costs no read's worth of
    // memory. Should the file grow meanwhile, its rest is read in more calls.
    static std::size_t bufferSize(const InputFile& file, std::size_t readSize) {
        constexpr std::size_t kLeast = 4096;
        const std::optional<std::uint64_t> size = file.size();
        if (!size || *size >= readSize || readSize <= kLeast)
            return readSize;
        return std::max(static_cast<std::size_t>(*size) + 1, kLeast);
    }

    CountingInput file_;
    TextInput text_;
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
};

// The pieces of another source, with the frame told of each one and asked before it whether to
// stop. Always called on the thread that runs the conversion: a progress window pumps its
// events from here.
class ProgressText : public TextSource {
public:
    ProgressText(TextSource& inner, Progress& progress, std::optional<std::uint64_t> total)
        : inner_(inner), progress_(progress), total_(total) {}

    const TextForm& form() override { return inner_.form(); }
    std::string_view next() override {
        if (progress_.stopRequested())
            throw ConversionCancelled{};
        const std::string_view piece = inner_.next();
        progress_.update(inner_.fileBytesRead(), total_);
        return piece;
    }
    std::uint64_t fileBytesRead() const override { return inner_.fileBytesRead(); }

private:
    TextSource& inner_;
    Progress& progress_;
    std::optional<std::uint64_t> total_;
};

} // namespace vorel
