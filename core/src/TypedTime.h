// Texts of times as people type and read them: "1:30", "-0:12", "1:02:03".
#pragma once

#include "DecimalDigits.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinol::typedtime {

/// \a text without the spaces and tabs around it, as a typed time may come.
inline std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return text;
}

/// The non-negative whole \a seconds as "M:SS", or "H:MM:SS" from an hour on.
inline void appendMinutesAndSeconds(std::u16string &out, std::int64_t seconds)
{
    if (seconds >= 3600) {
        decimal::append(out, seconds / 3600, 1);
        out += u':';
        decimal::append(out, seconds / 60 % 60, 2);
    } else {
        decimal::append(out, seconds / 60, 1);
    }
    out += u':';
    decimal::append(out, seconds % 60, 2);
}

} // namespace tavrinol::typedtime
