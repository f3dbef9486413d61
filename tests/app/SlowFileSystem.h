#pragma once

#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::test {

// How a slow dump arrives, and what the program has read of it. The test keeps it: the file
// layer that feeds it belongs to the form, which is gone when the test looks.
struct SlowFeed {
    std::size_t piece = 0;    // at most this much a read
    bool sizeKnown = true;    // whether the input tells its size, as a regular file does
    std::uint64_t atOnce = 0; // the first bytes, which come without waiting
    bool released = false;    // the reads after them may go on
    int readsStarted = 0;
    std::uint64_t bytesHandedOut = 0;
};

// The native file layer with a dump that arrives slowly, as from a network share or a pipe:
// each read hands out at most one piece. The first `atOnce` bytes come at once; every read after
// them waits, the program's events running as they would while a real read waits, until the
// test releases the reads. A test that never does fails after a while instead of hanging.
class SlowFileSystem : public FileSystem {
public:
    explicit SlowFileSystem(SlowFeed& feed) : feed_(feed) {}

    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        return std::make_unique<SlowInput>(feed_, native_->openRead(path));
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
        SlowInput(SlowFeed& feed, std::unique_ptr<InputFile> inner)
            : feed_(feed), inner_(std::move(inner)) {}
        const InputFile& inner() const { return *inner_; }

        std::size_t read(void* buffer, std::size_t size) override {
            ++feed_.readsStarted;
            const auto waiting = [this] {
                return feed_.bytesHandedOut >= feed_.atOnce && !feed_.released;
            };
            QDeadlineTimer patience(10000);
            while (waiting() && !patience.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (waiting()) {
                ADD_FAILURE() << "a read after the first " << feed_.atOnce
                              << " bytes was never released";
                feed_.released = true;
            }
            const std::size_t got = inner_->read(buffer, std::min(size, feed_.piece));
            feed_.bytesHandedOut += got;
            return got;
        }
        void close() override { inner_->close(); }
        const std::string& path() const override { return inner_->path(); }
        std::optional<std::uint64_t> size() const override {
            return feed_.sizeKnown ? inner_->size() : std::nullopt;
        }

    private:
        SlowFeed& feed_;
        std::unique_ptr<InputFile> inner_;
    };

    SlowFeed& feed_;
    std::unique_ptr<FileSystem> native_ = makeNativeFileSystem();
};

} // namespace vorel::test
