// Fixed-width decimal fields in UTF-16 text, as the note file and its date-times write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinol::decimal {

/// Appends the non-negative \a value with at least \a width digits, zero-filled on the left.
inline void append(std::u16string &out, std::int64_t value, int width)
{
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += u'0';
    while (n > 0)
        out += digits[--n];
}

/// The number written by exactly \a width ASCII digits at \a at; -1 when any is missing or not a
/// digit.
inline int read(std::u16string_view text, std::size_t at, int width)
{
    if (at + static_cast<std::size_t>(width) > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t c = text[at + static_cast<std::size_t>(i)];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace tavrinol::decimal
