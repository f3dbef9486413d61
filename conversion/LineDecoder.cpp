#include "conversion/LineDecoder.h"

#include "conversion/HexDigits.h"

#include <cstring>

namespace vorel {

namespace {

int digitValue(char c) {
    return detail::kDigitValues[static_cast<unsigned char>(c)];
}

bool isZeroBlock(const DumpLine& line) {
    return line.size >= 3 && std::memcmp(line.text, "STE", 3) == 0;
}

bool isBlank(const DumpLine& line) {
    for (std::size_t i = 0; i < line.size; ++i)
        if (line.text[i] != ' ' && line.text[i] != '\t')
            return false;
    return true;
}

} // namespace

int hxdtoint(const char* pair) {
    const int high = digitValue(pair[0]);
    const int low = digitValue(pair[1]);
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

LineImage decodeLine(const DumpLine& line, unsigned char* out) {
    if (isZeroBlock(line)) {
        std::memset(out, 0, kZeroBlockSize);
        return {LineImage::Status::Ok, kZeroBlockSize, 0};
    }
    if (line.size < kDataLineColumns) {
        if (isBlank(line))
            return {LineImage::Status::Ok, 0, 0};
        return {LineImage::Status::TooShort, 0, 0};
    }
    for (std::size_t i = 0; i < kDataLineSize; ++i) {
        const char* pair = line.text + 3 * i;
        const int value = hxdtoint(pair);
        if (value < 0) {
            const std::size_t column = 3 * i + (digitValue(pair[0]) < 0 ? 1 : 2);
            return {LineImage::Status::NotHexDigit, 0, column};
        }
        out[i] = static_cast<unsigned char>(value);
    }
    return {LineImage::Status::Ok, kDataLineSize, 0};
}

} // namespace vorel
