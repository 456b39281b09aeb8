// DateTimeText: the fields "yyyy-MM-ddTHH:mm:ss.SSS" in which the note file writes date-times.
#pragma once

#include "CivilTime.h"
#include "DecimalDigits.h"

#include <cstdint>
#include <string>

namespace tavrinol::civil {

/// Appends the date \a year-\a month-\a day and the time \a hour:\a minute:\a second and
/// \a millisecond (0 to 999) as "yyyy-MM-ddTHH:mm:ss.SSS".
inline void appendDateTime(std::u16string &out, std::int64_t year, std::int64_t month,
                           std::int64_t day, std::int64_t hour, std::int64_t minute,
                           std::int64_t second, std::int64_t millisecond)
{
    decimal::append(out, year, 4);
    out += u'-';
    decimal::append(out, month, 2);
    out += u'-';
    decimal::append(out, day, 2);
    out += u'T';
    decimal::append(out, hour, 2);
    out += u':';
    decimal::append(out, minute, 2);
    out += u':';
    decimal::append(out, second, 2);
    out += u'.';
    decimal::append(out, millisecond, 3);
}

/// Appends the date and time \a seconds after the epoch of the zone meant (local time or UTC,
/// the caller's choice) and its \a millisecond (0 to 999) as "yyyy-MM-ddTHH:mm:ss.SSS".
inline void appendDateTime(std::u16string &out, std::int64_t seconds, std::int64_t millisecond)
{
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t secondOfDay = seconds - days * 86400;
    const Date date = civilFromDays(days);
    appendDateTime(out, date.year, date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
                   secondOfDay % 60, millisecond);
}

} // namespace tavrinol::civil
