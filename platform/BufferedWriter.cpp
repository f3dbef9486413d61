#include "platform/BufferedWriter.h"

namespace vorel {

BufferedWriter::BufferedWriter(OutputFile& file, std::size_t capacity)
    : file_(file), buffer_(new unsigned char[capacity]), capacity_(capacity) {}

void BufferedWriter::flush() {
    if (used_ == 0)
        return;
    // Forget the bytes before writing: after a failed write they must not go out a second time.
    std::size_t size = used_;
    used_ = 0;
    file_.write(buffer_.get(), size);
}

} // namespace vorel
