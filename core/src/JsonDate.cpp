// Whole-second UTC date-times on the civil calendar of std::chrono.
#include "JsonDate.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace tavrinol {

using namespace std::chrono;

// Converts between instants and fixed-width UTC text, one second being the finest step. Formatting
// floors to the second and then to the day, so the time of day left over is never negative, even
// before 1970. Parsing checks the punctuation, then the digits, then the calendar, and last the
// range, giving nothing at the first failure.
std::string JsonDate::format(Instant instant)
{
    const auto second = floor<seconds>(instant);
    const auto day = floor<days>(second);
    const year_month_day date{day};
    const hh_mm_ss time{second - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return buffer;
}

namespace {

// The number made of text[from, from + count), which must all be ASCII digits.
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count)
{
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<Instant> JsonDate::parse(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // The length check above keeps these fixed offsets inside the text.
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    // Refuses days the month lacks, such as 2023-02-29.
    const year_month_day date{year(*y), month(unsigned(*mo)), day(unsigned(*d))};
    if (!date.ok())
        return std::nullopt;

    // Widened before multiplying: 9999-12-31 is day 2932896, about 2.5e11 seconds, too many for 32
    // bits.
    const std::int64_t secondsSinceEpoch =
        std::int64_t(sys_days(date).time_since_epoch().count()) * 86400 + *h * 3600 + *mi * 60 + *s;
    // An Instant counts nanoseconds in 64 bits: about 292 years either side of 1970.
    using Tick = Instant::duration;
    // One second inside the largest whole-second count, so the conversion to ticks cannot overflow
    // on either side.
    const std::int64_t limit = duration_cast<seconds>(Tick::max()).count() - 1;
    if (secondsSinceEpoch > limit || secondsSinceEpoch < -limit)
        return std::nullopt;
    return Instant{duration_cast<Tick>(seconds(secondsSinceEpoch))};
}

} // namespace tavrinol
