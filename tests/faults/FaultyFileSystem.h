#pragma once

#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test {

// A file layer over another that fails its Nth operation, as SQLite's I/O-error tests do: raise N
// from 1 until a run finishes without reaching it, and every point where the run can fail has
// failed once. Operations are counted across the layer and the files it opened: open, read,
// open output, each write, each close, commit (and exists). Discarding a target never fails: it
// is the clean-up, and a file it could not remove is what the tests look for. A dump read side by
// side is read on other threads while the image is written: the count is shared by every thread.
class FaultyFileSystem : public FileSystem {
public:
    enum class Mode {
        Once,       // the Nth operation fails, the ones after it succeed again
        FromThenOn, // the Nth and every later one fail, as a disk that is gone
    };
    using MakeError = std::function<Error(const std::string& path)>;

    FaultyFileSystem(FileSystem& inner, std::size_t failAt, Mode mode, MakeError makeError);

    // Called before each operation, with its name ("read", "commit", ...): a test changes the
    // files there to stand for another program doing so at that moment of the run. Reads may come
    // from the threads that read the dump; the calls come one at a time.
    std::function<void(const std::string& operation)> beforeOperation;

    struct Fault {
        Error error;
        std::string operation; // "write", ...
    };
    // Every error the layer raised, first to last. From the first on, the threads that read the
    // dump and the run's thread may each meet one before any reaches the frame.
    std::vector<Fault> injected() const;

    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<InputFile> openStandardInput() override;
    bool exists(const std::string& path) override;
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override;
    std::unique_ptr<OutputTarget> openStandardOutput() override;
    std::string_view folderSeparators() const override { return inner_.folderSeparators(); }

    // Counts one operation on `path`; throws the fault's error when this is one to fail.
    void step(const char* operation, const std::string& path);
    // The same for an operation that fails half-way: the error to throw after that half, if any.
    std::optional<Error> take(const char* operation, const std::string& path);

private:
    FileSystem& inner_;
    std::size_t failAt_;
    Mode mode_;
    MakeError makeError_;
    std::mutex callbackMutex_; // beforeOperation is called under it
    mutable std::mutex mutex_;
    std::size_t done_ = 0;
    std::vector<Fault> injected_;
};

} // namespace vorel::test
