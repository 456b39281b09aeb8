// CivilTime: days since the epoch to and from proleptic Gregorian dates, plus the Instant limits.
#pragma once

#include "tavrinol/Instant.h"

#include "DecimalDigits.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinol::civil {

/// Floor division for negative numerators too.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

/// Days from 1970-01-01 to the given date (month 1 to 12, day 1 to 31).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Date {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr Date civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr unsigned daysInMonth(std::int64_t y, unsigned m)
{
    constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : lengths[m - 1];
}

/// The instant \a seconds plus \a nanoseconds (0 to 999,999,999) after the epoch, when an Instant
/// can hold it.
inline std::optional<Instant> instantFrom(std::int64_t seconds, std::int64_t nanoseconds)
{
    using Ticks = Instant::duration;
    constexpr std::int64_t perSecond = Ticks::period::den / Ticks::period::num;
    constexpr std::int64_t maxSeconds = Ticks::max().count() / perSecond - 1;
    constexpr std::int64_t minSeconds = Ticks::min().count() / perSecond + 1;
    if (seconds > maxSeconds || seconds < minSeconds)
        return std::nullopt;
    const std::int64_t ticks = seconds * perSecond + nanoseconds * perSecond / 1'000'000'000;
    return Instant(Ticks(ticks));
}

/// The seconds since the epoch, counted on the civil calendar without any zone, of the date-time
/// "yyyy-MM-ddTHH:mm:ss" at the start of \a text; nothing when the text is shorter, a separator or
/// digit is wrong, or the date or time does not exist (month 13, 31 April, hour 24, second 60).
inline std::optional<std::int64_t> readDateTime(std::u16string_view text)
{
    // 0    5  8  11 14 17
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = decimal::read(text, 0, 4);
    const int month = decimal::read(text, 5, 2);
    const int day = decimal::read(text, 8, 2);
    const int hour = decimal::read(text, 11, 2);
    const int minute = decimal::read(text, 14, 2);
    const int second = decimal::read(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)))
        return std::nullopt;
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

} // namespace tavrinol::civil
