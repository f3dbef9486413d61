#pragma once

#include <array>

namespace vorel::detail {

// The value of each byte as a hex digit (0-9, A-F, a-f), or -1: one table for the simple and the
// portable decoder, so that both accept exactly the same digits.
constexpr std::array<signed char, 256> makeDigitValues() {
    std::array<signed char, 256> values{};
    for (auto& value : values)
        value = -1;
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = static_cast<signed char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = static_cast<signed char>(c - 'a' + 10);
    return values;
}

inline constexpr std::array<signed char, 256> kDigitValues = makeDigitValues();

} // namespace vorel::detail
