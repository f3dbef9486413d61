#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vorel::bench {

// An image as firmware images come: random bytes, with one block of 4 KiB in eight all zeros
// (sixteen zero blocks of a dump each) and short runs of zeros here and there, too short for one.
inline void appendImage(std::string& image, std::size_t size, std::uint64_t start = 1) {
    std::mt19937_64 random(start);
    constexpr std::size_t kBlock = 4096;
    while (image.size() < size) {
        const std::size_t block = std::min(kBlock, size - image.size());
        if (random() % 8 == 0) {
            image.append(block, '\0');
            continue;
        }
        for (std::size_t i = 0; i < block; i += 8) {
            const std::uint64_t word = random() % 16 == 0 ? 0 : random();
            for (std::size_t b = 0; b < 8 && i + b < block; ++b)
                image += static_cast<char>(word >> (8 * b));
        }
    }
}

} // namespace vorel::bench
