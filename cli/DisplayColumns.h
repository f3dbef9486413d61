#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel::cli {

// How many columns of a terminal a character takes: 2 for the East Asian wide and fullwidth ones
// (CJK, Hangul, fullwidth forms, most emoji), 0 for combining marks and zero-width characters, 1
// for the rest. A small table of the program's own, not the system's wcwidth(): it must not
// depend on the locale the program runs in. Where it is unsure it counts more, never fewer, so
// that a line measured with it never runs past the terminal's edge.
std::size_t columnsOf(char32_t character);

// The columns of UTF-8 text; a byte that is no part of a valid sequence counts as one.
std::size_t displayColumns(std::string_view text);

// `text` in at most `columns` columns: as it is when it fits, otherwise its start and its end
// with "..." between them, cut between characters. Needs `columns` >= 3 to show anything but
// dots.
std::string cutInTheMiddle(std::string_view text, std::size_t columns);

} // namespace vorel::cli
