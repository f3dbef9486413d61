#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace vorel {

// POSIX draws no line between text and binary files; O_BINARY exists where it does. Every file is
// opened with it.
#ifdef O_BINARY
inline constexpr int kBinary = O_BINARY;
#else
inline constexpr int kBinary = 0;
#endif

// An open file descriptor, closed once when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    int get() const { return fd_; }
    // Hands the descriptor over to its next owner.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes once; the descriptor is gone whatever close() says, so it is never closed again.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_ = -1;
};

} // namespace vorel
