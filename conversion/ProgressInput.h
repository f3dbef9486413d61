#pragma once

#include "conversion/Progress.h"
#include "platform/FileSystem.h"

namespace vorel {

// The dump as the reader sees it, with the frame told of each block and asked whether to stop.
class ProgressInput : public InputFile {
public:
    ProgressInput(InputFile& inner, Progress& progress)
        : inner_(inner), progress_(progress), total_(inner.size()) {}

    std::size_t read(void* buffer, std::size_t size) override {
        if (progress_.stopRequested())
            throw ConversionCancelled{};
        const std::size_t got = inner_.read(buffer, size);
        done_ += got;
        progress_.update(done_, total_);
        return got;
    }
    void close() override { inner_.close(); }
    const std::string& path() const override { return inner_.path(); }
    std::optional<std::uint64_t> size() const override { return total_; }

private:
    InputFile& inner_;
    Progress& progress_;
    std::optional<std::uint64_t> total_;
    std::uint64_t done_ = 0;
};

} // namespace vorel
