#pragma once

#include "platform/FileSystem.h"
#include "platform/posix/Descriptor.h"

#include <optional>
#include <sys/types.h>

namespace vorel {

// Where the image's bytes go: a temporary file, a device, a FIFO or the standard output.
class PosixOutputFile : public OutputFile {
public:
    enum class BrokenPipe { Fails, EndsTheProgram };
    enum class Holes { Never, WhereTheFileCan };

    // Takes over `fd`. `path` is the file written; errors name `shownPath`, the output the user
    // asked for, whose image could not be written. Holes::WhereTheFileCan: the file is a regular
    // one of ours, in which skipped zeros may be left as holes.
    PosixOutputFile(int fd, std::string path, std::string shownPath,
                    BrokenPipe brokenPipe = BrokenPipe::Fails, Holes holes = Holes::Never);

    void write(const void* data, std::size_t size) override;
    // With flushOnClose(), the data goes to the disk first; its failure is the write's.
    void close() override;
    const std::string& path() const override { return path_; }

    std::size_t holeBlockSize() const override { return holeBlock_; }
    void skipZeros(std::size_t size) override;

    // close() waits until the disk holds the data (fdatasync).
    void flushOnClose() { flushOnClose_ = true; }
    // close() gives the file `mode` first, after the last write: a write by a caller without
    // CAP_FSETID clears the set-user-ID and set-group-ID bits. Where the mode cannot be set,
    // close() fails with "The output's mode could not be kept; not replaced".
    void setModeOnClose(mode_t mode) { modeOnClose_ = mode; }

private:
    bool leaveHole(std::size_t size);

    Descriptor fd_;
    std::string path_;
    std::string shownPath_;
    BrokenPipe brokenPipe_;
    std::size_t holeBlock_ = 0;
    bool holesRefused_ = false;
    bool flushOnClose_ = false;
    std::optional<mode_t> modeOnClose_;
};

} // namespace vorel
