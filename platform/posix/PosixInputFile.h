#pragma once

#include "platform/FileSystem.h"
#include "platform/posix/Descriptor.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace vorel {

// A dump opened for reading. POSIX has no share modes that keep writers away while it is read,
// so a regular file is watched instead: its identity, size and times are noted when it is opened
// and compared when it is closed, and a dump that changed in between fails the run ("The dump
// changed while it was being read") before its image replaces anything. Where only the change
// time moved (a change of its attributes, or of its contents with the modification time set
// back), every read is read again and compared with a digest of what it gave: the same bytes, and
// the run goes on. A FIFO or the standard input cannot change that way and is not watched.
class PosixInputFile : public InputFile {
public:
    enum class Watch { IfRegular, Never };
    // Takes over `fd`. The standard input is never watched: what feeds it is the caller's affair.
    PosixInputFile(int fd, std::string path, Watch watch = Watch::IfRegular);

    std::size_t read(void* buffer, std::size_t size) override;
    void close() override;
    const std::string& path() const override { return path_; }
    std::optional<std::uint64_t> size() const override;
    bool readsAtOffsets() const override { return opened_.has_value(); }
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override;

    // The file as it was opened (a regular file), or as it is (anything else).
    std::optional<FileIdentity> identity() const;

    // Another program holding a regular file open for writing when the run starts is writing it
    // still, most likely: the run refuses with the sharing violation, as Windows does. Only Linux
    // tells (a read lease cannot be taken on a file open for writing); elsewhere nothing happens.
    void refuseIfHeldForWriting() const;

private:
    struct Read {
        std::uint64_t offset;
        std::size_t size;
        std::uint64_t digest;
    };
    void note(const void* bytes, std::size_t size, std::uint64_t offset);
    bool readsAgainTheSame(const struct stat& now);

    Descriptor fd_;
    std::string path_;
    std::optional<struct stat> opened_;
    std::uint64_t position_ = 0; // of read(), from the start: a dump opened by its name
    std::mutex readsMutex_;      // readAt() is called from several threads at once
    std::vector<Read> reads_;
};

FileIdentity identityOf(const struct stat& info);

} // namespace vorel
