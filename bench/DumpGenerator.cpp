// vorel-make-dump: writes the dump texts the benchmarks convert.
//   vorel-make-dump data MIB FILE   data lines with CR LF from random bytes, one in 1000 "STE",
//                                   until the text holds MIB mebibytes
//   vorel-make-dump ste MIB FILE    only "STE" lines, as many as an image of MIB mebibytes takes
//   vorel-make-dump image MIB FILE  no dump: an image of MIB mebibytes of random bytes and runs of
//                                   zeros, for writing dumps of

#include "bench/DumpText.h"
#include "bench/ImageBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

bool put(std::FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

int usage() {
    std::fputs("usage: vorel-make-dump data|ste|image MIB FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return usage();
    const bool zeroBlocks = std::strcmp(argv[1], "ste") == 0;
    const bool image = std::strcmp(argv[1], "image") == 0;
    if (!zeroBlocks && !image && std::strcmp(argv[1], "data") != 0)
        return usage();
    const std::size_t size = std::strtoull(argv[2], nullptr, 10) * kMiB;
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file) {
        std::perror(argv[3]);
        return 1;
    }

    bool ok = true;
    std::string text;
    if (zeroBlocks) {
        vorel::bench::DumpText::appendZeroBlocks(text, size / 256);
        ok = put(file, text);
    } else if (image) {
        vorel::bench::appendImage(text, size);
        ok = put(file, text);
    } else {
        vorel::bench::DumpText dump;
        // Written in pieces of whole lines, so that a large dump needs little memory.
        std::size_t written = 0;
        while (ok && written < size) {
            text.clear();
            dump.appendUntil(text, std::min(kMiB, size - written));
            ok = put(file, text);
            written += text.size();
        }
    }
    if (std::fclose(file) != 0 || !ok) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
