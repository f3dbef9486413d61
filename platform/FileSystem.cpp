#include "platform/FileSystem.h"

#include <algorithm>

namespace vorel {

void OutputFile::skipZeros(std::size_t size) {
    static const unsigned char kZeros[64 * 1024] = {};
    while (size > 0) {
        const std::size_t piece = std::min(size, sizeof kZeros);
        write(kZeros, piece);
        size -= piece;
    }
}

} // namespace vorel
