#include "tests/faults/FaultyFileSystem.h"

#include <algorithm>

namespace vorel::test {

namespace {

// Reads hand out at most this much, as a pipe or a network file may, so that a dump of a few
// hundred kilobytes takes several reads, each of which can fail.
constexpr std::size_t kMaxRead = 64 * 1024;

class FaultyInput : public InputFile {
public:
    FaultyInput(FaultyFileSystem& files, std::unique_ptr<InputFile> inner)
        : files_(files), inner_(std::move(inner)) {}

    std::size_t read(void* buffer, std::size_t size) override {
        files_.step("read", path());
        return inner_->read(buffer, std::min(size, kMaxRead));
    }
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
        files_.step("read", path());
        return inner_->readAt(buffer, std::min(size, kMaxRead), offset);
    }
    void close() override {
        // The descriptor is gone whatever close says: the inner file is closed first.
        if (std::optional<Error> error = files_.take("close input", path())) {
            inner_->close();
            throw *error;
        }
        inner_->close();
    }
    const std::string& path() const override { return inner_->path(); }
    std::optional<std::uint64_t> size() const override { return inner_->size(); }
    // The count of operations is shared under a lock: other threads may count their reads.
    bool readsAtOffsets() const override { return inner_->readsAtOffsets(); }

    const InputFile& inner() const { return *inner_; }

private:
    FaultyFileSystem& files_;
    std::unique_ptr<InputFile> inner_;
};

class FaultyOutput : public OutputFile {
public:
    FaultyOutput(FaultyFileSystem& files, std::unique_ptr<OutputFile> inner, std::string target)
        : files_(files), inner_(std::move(inner)), target_(std::move(target)) {}

    void write(const void* data, std::size_t size) override {
        // A failing write gets half of its bytes out first, as a disk that fills up does.
        if (std::optional<Error> error = files_.take("write", target_)) {
            inner_->write(data, size / 2);
            throw *error;
        }
        inner_->write(data, size);
    }
    void close() override {
        if (std::optional<Error> error = files_.take("close output", target_)) {
            inner_->close();
            throw *error;
        }
        inner_->close();
    }
    const std::string& path() const override { return inner_->path(); }
    std::size_t holeBlockSize() const override { return inner_->holeBlockSize(); }
    void skipZeros(std::size_t size) override {
        files_.step("skip zeros", target_);
        inner_->skipZeros(size);
    }

private:
    FaultyFileSystem& files_;
    std::unique_ptr<OutputFile> inner_;
    std::string target_; // errors name the file the user asked for, as the real layers do
};

class FaultyTarget : public OutputTarget {
public:
    FaultyTarget(FaultyFileSystem& files, std::unique_ptr<OutputTarget> inner)
        : files_(files), inner_(std::move(inner)) {}

    OutputFile& file() override { return file_; }
    void commit() override {
        files_.step("commit", path());
        inner_->commit();
    }
    const std::string& path() const override { return inner_->path(); }

private:
    // The inner target's file, seen through the faulty layer; the inner target keeps owning it.
    class Borrowed : public OutputFile {
    public:
        explicit Borrowed(OutputFile& file) : file_(file) {}
        void write(const void* data, std::size_t size) override { file_.write(data, size); }
        void close() override { file_.close(); }
        const std::string& path() const override { return file_.path(); }
        std::size_t holeBlockSize() const override { return file_.holeBlockSize(); }
        void skipZeros(std::size_t size) override { file_.skipZeros(size); }

    private:
        OutputFile& file_;
    };

    FaultyFileSystem& files_;
    std::unique_ptr<OutputTarget> inner_;
    FaultyOutput file_ = FaultyOutput(files_, std::make_unique<Borrowed>(inner_->file()), path());
};

} // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, std::size_t failAt, Mode mode,
                                   MakeError makeError)
    : inner_(inner), failAt_(failAt), mode_(mode), makeError_(std::move(makeError)) {}

std::vector<FaultyFileSystem::Fault> FaultyFileSystem::injected() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return injected_;
}

std::optional<Error> FaultyFileSystem::take(const char* operation, const std::string& path) {
    if (beforeOperation) {
        const std::lock_guard<std::mutex> lock(callbackMutex_);
        beforeOperation(operation);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t current = ++done_;
    if (current != failAt_ && !(mode_ == Mode::FromThenOn && current > failAt_))
        return std::nullopt;
    Error error = makeError_(path);
    injected_.push_back({error, operation});
    return error;
}

void FaultyFileSystem::step(const char* operation, const std::string& path) {
    if (std::optional<Error> error = take(operation, path))
        throw *error;
}

std::unique_ptr<InputFile> FaultyFileSystem::openRead(const std::string& path) {
    step("open", path);
    return std::make_unique<FaultyInput>(*this, inner_.openRead(path));
}

bool FaultyFileSystem::exists(const std::string& path) {
    step("exists", path);
    return inner_.exists(path);
}

std::unique_ptr<InputFile> FaultyFileSystem::openStandardInput() {
    step("open", kStandardInputName);
    return std::make_unique<FaultyInput>(*this, inner_.openStandardInput());
}

std::unique_ptr<OutputTarget> FaultyFileSystem::openOutput(const std::string& target,
                                                           const InputFile& input) {
    step("open output", target);
    // The layer underneath knows its own files only (the POSIX one looks for its descriptor).
    const auto* faulty = dynamic_cast<const FaultyInput*>(&input);
    return std::make_unique<FaultyTarget>(
        *this, inner_.openOutput(target, faulty ? faulty->inner() : input));
}

std::unique_ptr<OutputTarget> FaultyFileSystem::openStandardOutput() {
    step("open output", kStandardOutputName);
    return std::make_unique<FaultyTarget>(*this, inner_.openStandardOutput());
}

} // namespace vorel::test
