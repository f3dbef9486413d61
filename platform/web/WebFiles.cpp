#include "platform/web/WebFiles.h"

#include "platform/Error.h"

#include <emscripten.h>

namespace vorel {

namespace {

// What the worker's read gives for a File that is gone, and for a folder (dropped on the page); any
// other negative answer is a File changed since it was chosen, which the browser refuses to read.
constexpr int kReadNotFound = -1;
constexpr int kReadFolder = -3;

// clang-format off
EM_JS(int, vorelReadSlice, (int handle, double offset, void* buffer, int size), {
    return Module.vorelFiles.read(handle, offset, buffer, size);
});
EM_JS(int, vorelCloseInput, (int handle), {
    return Module.vorelFiles.close(handle);
});
EM_JS(void, vorelHandOver, (const void* data, int size), {
    Module.vorelFiles.write(data, size);
});
EM_JS(void, vorelSettle, (int committed), {
    Module.vorelFiles.settle(committed !== 0);
});
// clang-format on

// The reads and writes of the core are at most a few MiB: far within what an int holds.
int sizeAsInt(std::size_t size) {
    constexpr std::size_t kMost = std::size_t{1} << 30;
    return static_cast<int>(size < kMost ? size : kMost);
}

} // namespace

WebInputFile::WebInputFile(int handle, std::string name, std::uint64_t size)
    : handle_(handle), name_(std::move(name)), size_(size) {}

std::size_t WebInputFile::read(void* buffer, std::size_t size) {
    if (offset_ >= size_ || size == 0)
        return 0;
    const int got = vorelReadSlice(handle_, static_cast<double>(offset_), buffer, sizeAsInt(size));
    if (got == kReadNotFound)
        throw Error::fromCode(code::kFileNotFound, name_);
    // As the command line says of a folder given as a file.
    if (got == kReadFolder)
        throw Error::fromCode(code::kAccessDenied, name_);
    // A File the browser refuses to read because it changed ends here, and closing it says so: the
    // run then reports it as a change, in the words for what it reads (a dump or an image).
    if (got < 0) {
        changed_ = true;
        offset_ = size_;
        return 0;
    }
    offset_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

void WebInputFile::close() {
    if (changed_ || vorelCloseInput(handle_) < 0)
        throw Error(code::kSharingViolation, "The dump changed while it was being read", name_);
}

void WebOutputFile::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const int part = sizeAsInt(size);
        vorelHandOver(bytes, part);
        bytes += part;
        size -= static_cast<std::size_t>(part);
    }
}

WebTarget::~WebTarget() {
    if (!committed_)
        vorelSettle(0);
}

void WebTarget::commit() {
    committed_ = true;
    vorelSettle(1);
}

} // namespace vorel
