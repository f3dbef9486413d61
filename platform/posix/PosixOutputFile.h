#pragma once

#include "platform/FileSystem.h"
#include "platform/posix/Descriptor.h"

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
    void close() override;
    const std::string& path() const override { return path_; }

    std::size_t holeBlockSize() const override { return holeBlock_; }
    void skipZeros(std::size_t size) override;

private:
    Descriptor fd_;
    std::string path_;
    std::string shownPath_;
    BrokenPipe brokenPipe_;
    std::size_t holeBlock_ = 0;
};

} // namespace vorel
