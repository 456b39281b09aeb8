// Number and time texts shared by the time-coded exports.
#pragma once

#include "tavrinol/StampTimeline.h"

#include "DecimalDigits.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinol::exporttext {

inline void appendAscii(std::u16string &out, std::string_view ascii)
{
    for (const char c : ascii)
        out += static_cast<char16_t>(c);
}

/// Whole milliseconds of \a seconds, rounded to the nearest. The caller keeps the value within
/// StampTimeline::momentLimit.
inline std::int64_t milliseconds(double seconds)
{
    return std::llround(seconds * 1000);
}

/// "HH:MM:SS" then \a separator and three digits of milliseconds, for a non-negative \a ms;
/// hours grow past two digits as needed.
inline void appendClock(std::u16string &out, std::int64_t ms, char16_t separator)
{
    decimal::append(out, ms / 3600000, 2);
    out += u':';
    decimal::append(out, ms / 60000 % 60, 2);
    out += u':';
    decimal::append(out, ms / 1000 % 60, 2);
    out += separator;
    decimal::append(out, ms % 1000, 3);
}

/// A cue's timing line without its line end, "start --> end" as appendClock() writes times (with
/// \a separator before the milliseconds); a cue never ends before it starts.
inline void appendCueTiming(std::u16string &out, const StampTimeline::Cue &cue, char16_t separator)
{
    const std::int64_t start = milliseconds(cue.start);
    appendClock(out, start, separator);
    out += u" --> ";
    appendClock(out, std::max(start, milliseconds(cue.end)), separator);
}

/// \a value with exactly \a decimals digits after the point ("-12.300").
inline void appendFixed(std::u16string &out, double value, int decimals)
{
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        appendAscii(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

} // namespace tavrinol::exporttext
