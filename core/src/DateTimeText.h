// DateTimeText: the fields "yyyy-MM-ddTHH:mm:ss.SSS" in which the note file writes date-times.
#pragma once

#include "CivilTime.h"
#include "DecimalDigits.h"

#include <cstdint>
#include <string>

namespace tavrinol::civil {

/// Appends the date and time \a seconds after the epoch of the zone meant (local time or UTC,
/// the caller's choice) and its \a millisecond (0 to 999) as "yyyy-MM-ddTHH:mm:ss.SSS".
inline void appendDateTime(std::u16string &out, std::int64_t seconds, std::int64_t millisecond)
{
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t secondOfDay = seconds - days * 86400;
    const Date date = civilFromDays(days);
    decimal::append(out, date.year, 4);
    out += u'-';
    decimal::append(out, date.month, 2);
    out += u'-';
    decimal::append(out, date.day, 2);
    out += u'T';
    decimal::append(out, secondOfDay / 3600, 2);
    out += u':';
    decimal::append(out, secondOfDay / 60 % 60, 2);
    out += u':';
    decimal::append(out, secondOfDay % 60, 2);
    out += u'.';
    decimal::append(out, millisecond, 3);
}

} // namespace tavrinol::civil
