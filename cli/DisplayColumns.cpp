#include "cli/DisplayColumns.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vorel::cli {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Nonspacing and enclosing marks of the common scripts, and the zero-width format characters. A
// mark missing here counts one column: too many, which is the safe side.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd},   {0x05bf, 0x05bf}, {0x05c1, 0x05c2},
    {0x05c4, 0x05c5}, {0x05c7, 0x05c7}, {0x0610, 0x061a},   {0x064b, 0x065f}, {0x0670, 0x0670},
    {0x06d6, 0x06dc}, {0x06df, 0x06e4}, {0x06e7, 0x06e8},   {0x06ea, 0x06ed}, {0x0e31, 0x0e31},
    {0x0e34, 0x0e3a}, {0x0e47, 0x0e4e}, {0x1ab0, 0x1aff},   {0x1dc0, 0x1dff}, {0x200b, 0x200f},
    {0x2060, 0x2064}, {0x20d0, 0x20ff}, {0x302a, 0x302d},   {0x3099, 0x309a}, {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f}, {0xfeff, 0xfeff}, {0xe0100, 0xe01ef},
};

// East Asian Wide and Fullwidth. Whole emoji blocks count as wide, the few narrow symbols in
// them included: two columns where one is drawn leaves a gap, never an overflow.
constexpr Range kWide[] = {
    {0x1100, 0x115f},   {0x231a, 0x231b},   {0x2329, 0x232a},   {0x23e9, 0x23ec},
    {0x23f0, 0x23f0},   {0x23f3, 0x23f3},   {0x25fd, 0x25fe},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267f, 0x267f},   {0x2693, 0x2693},   {0x26a1, 0x26a1},
    {0x26aa, 0x26ab},   {0x26bd, 0x26be},   {0x26c4, 0x26c5},   {0x26ce, 0x26ce},
    {0x26d4, 0x26d4},   {0x26ea, 0x26ea},   {0x26f2, 0x26f3},   {0x26f5, 0x26f5},
    {0x26fa, 0x26fa},   {0x26fd, 0x26fd},   {0x2705, 0x2705},   {0x270a, 0x270b},
    {0x2728, 0x2728},   {0x274c, 0x274c},   {0x274e, 0x274e},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27b0, 0x27b0},   {0x27bf, 0x27bf},
    {0x2b1b, 0x2b1c},   {0x2b50, 0x2b50},   {0x2b55, 0x2b55},   {0x2e80, 0x303e},
    {0x3041, 0x33ff},   {0x3400, 0x4dbf},   {0x4e00, 0x9fff},   {0xa000, 0xa4cf},
    {0xa960, 0xa97f},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe10, 0xfe19},
    {0xfe30, 0xfe6f},   {0xff00, 0xff60},   {0xffe0, 0xffe6},   {0x16fe0, 0x16fe4},
    {0x17000, 0x18aff}, {0x1b000, 0x1b16f}, {0x1f004, 0x1f004}, {0x1f0cf, 0x1f0cf},
    {0x1f18e, 0x1f18e}, {0x1f191, 0x1f19a}, {0x1f200, 0x1f202}, {0x1f210, 0x1f23b},
    {0x1f240, 0x1f248}, {0x1f250, 0x1f251}, {0x1f260, 0x1f265}, {0x1f300, 0x1f64f},
    {0x1f680, 0x1f6ff}, {0x1f7e0, 0x1f7eb}, {0x1f90c, 0x1f9ff}, {0x1fa70, 0x1faff},
    {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
};

template <std::size_t N> bool within(const Range (&table)[N], char32_t c) {
    const Range* const after =
        std::upper_bound(std::begin(table), std::end(table), c,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(table) && c <= (after - 1)->last;
}

struct Character {
    std::size_t at;
    std::size_t length;
    std::size_t columns;
};

// The characters of `text` with their places; a byte that starts no valid sequence is one
// character of one column.
std::vector<Character> characters(std::string_view text) {
    std::vector<Character> result;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        char32_t value = length == 1 ? lead : lead & (0x7f >> length);
        bool valid = lead < 0x80 || (lead >= 0xc2 && lead <= 0xf4);
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
            valid = (next & 0xc0) == 0x80;
            value = value << 6 | (next & 0x3f);
        }
        if (!valid)
            length = 1;
        result.push_back({at, length, valid ? columnsOf(value) : 1});
        at += length;
    }
    return result;
}

} // namespace

std::size_t columnsOf(char32_t character) {
    if (within(kZeroWidth, character))
        return 0;
    return within(kWide, character) ? 2 : 1;
}

std::size_t displayColumns(std::string_view text) {
    std::size_t columns = 0;
    for (const Character& c : characters(text))
        columns += c.columns;
    return columns;
}

std::string cutInTheMiddle(std::string_view text, std::size_t columns) {
    const std::vector<Character> all = characters(text);
    std::size_t total = 0;
    for (const Character& c : all)
        total += c.columns;
    if (total <= columns)
        return std::string(text);
    if (columns < 3)
        return std::string(columns, '.');
    const std::size_t room = columns - 3;
    // The start, with any marks that sit on its last character.
    std::size_t head = 0;
    std::size_t headColumns = 0;
    while (head < all.size() && headColumns + all[head].columns <= (room + 1) / 2)
        headColumns += all[head++].columns;
    // The end, not starting with a mark whose character was cut away.
    std::size_t tail = all.size();
    std::size_t tailColumns = 0;
    while (tail > head && tailColumns + all[tail - 1].columns <= room - headColumns)
        tailColumns += all[--tail].columns;
    while (tail < all.size() && all[tail].columns == 0)
        ++tail;
    const std::size_t headEnd = head < all.size() ? all[head].at : text.size();
    const std::size_t tailStart = tail < all.size() ? all[tail].at : text.size();
    return std::string(text.substr(0, headEnd)) + "..." + std::string(text.substr(tailStart));
}

} // namespace vorel::cli
