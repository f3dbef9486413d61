/*
 * Gives default bodies for the file layer's optional operations: readAt refuses outright, and
 * skipZeros makes no hole but writes the zeros through write().
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <stdexcept>

namespace vorel {

std::size_t InputFile::readAt(void*, std::size_t, std::uint64_t) {
    // Called only where readsAtOffsets() said true.
    throw std::logic_error("this file is not read at offsets");
}

void OutputFile::skipZeros(std::size_t size) {
    static const unsigned char kZeros[64 * 1024] = {};
    while (size > 0) {
        // For example, 200 KiB of zeros go out as three writes of 64 KiB and one of 8 KiB.
        const std::size_t piece = std::min(size, sizeof kZeros);
        write(kZeros, piece);
        size -= piece;
    }
}

} // namespace vorel
