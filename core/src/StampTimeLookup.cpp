// StampTimeLookup: parsing typed times and finding the first line stamped at or after them.
#include "tavrinol/StampTimeLookup.h"

#include "TypedTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavrinol {

namespace {

// Whole fields separated by colons, the last with optional tenths (or finer) after a point.
// Each field is 1 to 6 digits; nothing for anything else.
std::optional<std::vector<double>> fields(std::u16string_view text)
{
    std::vector<double> result;
    double value = 0;
    int digits = 0;
    double fraction = 0;
    double scale = 0; // 0: no point seen in this field
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            if (scale > 0) {
                fraction += (c - u'0') * scale;
                scale /= 10;
            } else {
                if (++digits > 6)
                    return std::nullopt;
                value = value * 10 + (c - u'0');
            }
        } else if (c == u':' && scale == 0 && digits > 0) {
            result.push_back(value);
            value = 0;
            digits = 0;
        } else if ((c == u'.' || c == u',') && scale == 0 && digits > 0) {
            scale = 0.1;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || scale == 0.1)
        return std::nullopt;
    result.push_back(value + fraction);
    if (result.size() > 3)
        return std::nullopt;
    // A fraction belongs to the last field only, which the loop ensures by refusing a colon after
    // a point.
    return result;
}

std::int64_t dayNumber(const Calendar::Components &c)
{
    using namespace std::chrono;
    const year_month_day date{year(c.year), month(static_cast<unsigned>(c.month)),
                              day(static_cast<unsigned>(c.day))};
    return sys_days(date).time_since_epoch().count();
}

} // namespace

std::optional<double> StampTimeLookup::parseCountdown(std::u16string_view text)
{
    text = typedtime::trimmed(text);
    const bool negative = !text.empty() && (text.front() == u'-' || text.front() == u'\u2212');
    if (negative)
        text.remove_prefix(1);
    const std::optional<std::vector<double>> parts = fields(text);
    if (!parts)
        return std::nullopt;
    double seconds = 0;
    switch (parts->size()) {
    case 1: // minutes
        seconds = (*parts)[0] * 60;
        break;
    case 2: // m:ss
        if ((*parts)[1] >= 60)
            return std::nullopt;
        seconds = (*parts)[0] * 60 + (*parts)[1];
        break;
    default: // h:mm:ss
        if ((*parts)[1] >= 60 || (*parts)[2] >= 60)
            return std::nullopt;
        seconds = (*parts)[0] * 3600 + (*parts)[1] * 60 + (*parts)[2];
        break;
    }
    return negative ? -seconds : seconds;
}

std::optional<double> StampTimeLookup::parseTimeOfDay(std::u16string_view text)
{
    const std::optional<std::vector<double>> parts = fields(typedtime::trimmed(text));
    if (!parts)
        return std::nullopt;
    const std::vector<double> &p = *parts;
    // Only the last field may have a fraction, and hours and minutes are whole.
    if (p[0] >= 24 || (p.size() > 1 && p[0] != std::floor(p[0])) || (p.size() > 1 && p[1] >= 60) ||
        (p.size() > 2 && p[1] != std::floor(p[1])) || (p.size() > 2 && p[2] >= 60) ||
        (p.size() == 1 && p[0] != std::floor(p[0])))
        return std::nullopt;
    return p[0] * 3600 + (p.size() > 1 ? p[1] * 60 : 0) + (p.size() > 2 ? p[2] : 0);
}

std::optional<std::int64_t>
StampTimeLookup::lineForCountdown(const std::vector<std::optional<LineStamp>> &stamps,
                                  double remaining)
{
    std::optional<std::int64_t> last;
    for (std::size_t line = 0; line < stamps.size(); ++line) {
        const std::optional<LineStamp> &stamp = stamps[line];
        if (!stamp || !stamp->remaining || std::isnan(*stamp->remaining))
            continue;
        if (*stamp->remaining <= remaining)
            return static_cast<std::int64_t>(line);
        last = static_cast<std::int64_t>(line);
    }
    return last;
}

std::optional<std::int64_t>
StampTimeLookup::lineForTimeOfDay(const std::vector<std::optional<LineStamp>> &stamps,
                                  double secondsOfDay, const Calendar &calendar)
{
    // Each stamp as (day, seconds since that day's midnight) in the calendar's zone, compared
    // as a pair: a local time of day is what the user typed and what the gutter shows.
    struct Moment {
        std::int64_t line;
        std::int64_t day;
        double seconds;
    };
    std::vector<Moment> moments;
    for (std::size_t line = 0; line < stamps.size(); ++line) {
        const std::optional<LineStamp> &stamp = stamps[line];
        if (!stamp || !stamp->wallClock)
            continue;
        const Calendar::Components c = calendar.components(*stamp->wallClock);
        moments.push_back({static_cast<std::int64_t>(line), dayNumber(c),
                           c.hour * 3600.0 + c.minute * 60.0 + c.second +
                               static_cast<double>(c.nanosecond) / 1e9});
    }
    if (moments.empty())
        return std::nullopt;
    const auto before = [](std::int64_t day, double seconds, const Moment &m) {
        return day < m.day || (day == m.day && seconds < m.seconds);
    };
    std::int64_t day = moments.front().day;
    const Moment &latest =
        *std::max_element(moments.begin(), moments.end(), [&](const Moment &a, const Moment &b) {
            return before(a.day, a.seconds, b);
        });
    if (before(day, secondsOfDay, moments.front()) &&
        !before(latest.day, latest.seconds, Moment{0, day + 1, secondsOfDay}))
        ++day;
    for (const Moment &m : moments)
        if (!before(m.day, m.seconds, Moment{0, day, secondsOfDay}))
            return m.line;
    return moments.back().line;
}

} // namespace tavrinol
