/*
 * Decodes one dump line into bytes: a line beginning "STE" becomes a 256-byte zero block, a blank
 * line yields nothing, and any other line is read as 16 hex pairs checked left to right, stopping
 * at the first wrong column. hxdtoint turns one pair into its value through the shared digit
 * table.
 */
#include "conversion/LineDecoder.h"

#include "conversion/HexDigits.h"

#include <cstring>

namespace vorel {

namespace {

// The cast keeps a negative char from indexing below the table.
int digitValue(char c) {
    return detail::kDigitValues[static_cast<unsigned char>(c)];
}

bool isZeroBlock(const DumpLine& line) {
    return line.size >= 3 && std::memcmp(line.text, "STE", 3) == 0;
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
    if (line.blank)
        return {LineImage::Status::Ok, 0, 0};
    if (line.size < kDataLineColumns)
        return {LineImage::Status::TooShort, 0, 0};
    for (std::size_t i = 0; i < kDataLineSize; ++i) {
        // Pair i starts at offset 3i. For example, i = 2 reads offsets 6 and 7 and its separator
        // at offset 8, reported as columns 7, 8 and 9.
        const char* pair = line.text + 3 * i;
        if (digitValue(pair[0]) < 0)
            return {LineImage::Status::NotHexDigit, 0, 3 * i + 1};
        if (digitValue(pair[1]) < 0)
            return {LineImage::Status::NotHexDigit, 0, 3 * i + 2};
        // The last pair has no separator, so column 48 is never read.
        if (i + 1 < kDataLineSize && digitValue(pair[2]) >= 0)
            return {LineImage::Status::SeparatorExpected, 0, 3 * i + 3};
        // Both digits are already checked, so hxdtoint cannot return -1 here.
        out[i] = static_cast<unsigned char>(hxdtoint(pair));
    }
    return {LineImage::Status::Ok, kDataLineSize, 0};
}

} // namespace vorel
