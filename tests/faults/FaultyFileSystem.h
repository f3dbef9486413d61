#pragma once

#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vorel::test {

// A file layer over another that fails its Nth operation, as SQLite's I/O-error tests do: raise N
// from 1 until a run finishes without reaching it, and every point where the run can fail has
// failed once. Operations are counted across the layer and the files it opened: open, read,
// open output, each write, each close, commit (and exists). Discarding a target never fails: it
// is the clean-up, and a file it could not remove is what the tests look for.
class FaultyFileSystem : public FileSystem {
public:
    enum class Mode {
        Once,       // the Nth operation fails, the ones after it succeed again
        FromThenOn, // the Nth and every later one fail, as a disk that is gone
    };
    using MakeError = std::function<Error(const std::string& path)>;

    FaultyFileSystem(FileSystem& inner, std::size_t failAt, Mode mode, MakeError makeError);

    // The error the layer raised first, and the operation that raised it ("write", ...).
    const std::optional<Error>& injected() const { return injected_; }
    const std::string& injectedAt() const { return injectedAt_; }

    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<InputFile> openStandardInput() override;
    bool exists(const std::string& path) override;
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override;
    std::unique_ptr<OutputTarget> openStandardOutput() override;
    std::string_view folderSeparators() const override { return inner_.folderSeparators(); }

    // Counts one operation on `path`; throws the fault's error when this is one to fail.
    void step(const char* operation, const std::string& path);
    // Whether the next operation will fail; for the operations that fail half-way.
    bool nextFails() const;

private:
    FileSystem& inner_;
    std::size_t failAt_;
    Mode mode_;
    MakeError makeError_;
    std::size_t done_ = 0;
    std::optional<Error> injected_;
    std::string injectedAt_;
};

} // namespace vorel::test
