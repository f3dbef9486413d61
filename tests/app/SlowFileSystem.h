#pragma once

#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::test {

// The native file layer with a dump that arrives slowly, as from a network share or a pipe:
// each read hands out at most one piece. The first `atOnce` bytes come at once; every read after
// them waits, the program's events running as they would while a real read waits, until the
// test releases the reads. A test that never does fails after a while instead of hanging.
class SlowFileSystem : public FileSystem {
public:
    SlowFileSystem(std::size_t piece, bool sizeKnown, std::uint64_t atOnce)
        : piece_(piece), sizeKnown_(sizeKnown), atOnce_(atOnce) {}

    int readsStarted() const { return reads_; }
    std::uint64_t bytesHandedOut() const { return bytes_; }
    void releaseAll() { released_ = true; }

    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        return std::make_unique<SlowInput>(*this, native_->openRead(path));
    }
    std::unique_ptr<InputFile> openStandardInput() override { return native_->openStandardInput(); }
    bool exists(const std::string& path) override { return native_->exists(path); }
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override {
        return native_->openOutput(target, static_cast<const SlowInput&>(input).inner());
    }
    std::unique_ptr<OutputTarget> openStandardOutput() override {
        return native_->openStandardOutput();
    }
    std::string_view folderSeparators() const override { return native_->folderSeparators(); }

private:
    class SlowInput : public InputFile {
    public:
        SlowInput(SlowFileSystem& files, std::unique_ptr<InputFile> inner)
            : files_(files), inner_(std::move(inner)) {}
        const InputFile& inner() const { return *inner_; }

        std::size_t read(void* buffer, std::size_t size) override {
            ++files_.reads_;
            QDeadlineTimer patience(10000);
            while (files_.bytes_ >= files_.atOnce_ && !files_.released_ && !patience.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (files_.bytes_ >= files_.atOnce_ && !files_.released_) {
                ADD_FAILURE() << "a read after the first " << files_.atOnce_
                              << " bytes was never released";
                files_.releaseAll();
            }
            const std::size_t got = inner_->read(buffer, std::min(size, files_.piece_));
            files_.bytes_ += got;
            return got;
        }
        void close() override { inner_->close(); }
        const std::string& path() const override { return inner_->path(); }
        std::optional<std::uint64_t> size() const override {
            return files_.sizeKnown_ ? inner_->size() : std::nullopt;
        }

    private:
        SlowFileSystem& files_;
        std::unique_ptr<InputFile> inner_;
    };

    std::unique_ptr<FileSystem> native_ = makeNativeFileSystem();
    std::size_t piece_;
    bool sizeKnown_;
    std::uint64_t atOnce_;
    int reads_ = 0;
    std::uint64_t bytes_ = 0;
    bool released_ = false;
};

} // namespace vorel::test
