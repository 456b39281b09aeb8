// Stamp texts: countdowns, times of day, placeholders and the gutter's widest sample.
#include "tavrinol/StampFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tavrinol {

namespace {

// A whole number as at least two zero-filled digits. The width is measured first, because a huge
// finite double prints with hundreds of digits.
void appendField(std::string &text, double value)
{
    // A whole number below 10^15 (every field of a stamp in practice) is its digits, which
    // printf would give too, at a fraction of its cost: every stamp of an export is formatted.
    if (value >= 0 && value < 1e15 && value == std::floor(value)) {
        char digits[16];
        char *end = digits + sizeof digits;
        char *at = end;
        for (auto whole = static_cast<std::uint64_t>(value); whole > 0 || end - at < 2; whole /= 10)
            *--at = static_cast<char>('0' + whole % 10);
        text.append(at, static_cast<std::size_t>(end - at));
        return;
    }
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%02.0f", value);
    if (length < 0)
        return;
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        text.append(buffer, static_cast<std::size_t>(length));
        return;
    }
    std::string wide(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(wide.data(), wide.size(), "%02.0f", value);
    wide.resize(static_cast<std::size_t>(length));
    text += wide;
}

void appendSeparated(std::string &text, double value)
{
    if (!text.empty())
        text += ':';
    appendField(text, value);
}

// Removes whole units of \a unit from \a rest and returns their count. Far beyond the range of
// exact whole numbers the product misses the rest by more than a unit, either way; the remainder
// is then taken as zero so that later fields stay two digits and never turn negative.
double takeUnits(double &rest, double unit)
{
    const double count = std::floor(rest / unit);
    rest -= unit * count;
    if (!(rest >= 0 && rest < unit))
        rest = 0;
    return count;
}

std::u16string widen(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

int shownFieldCount(StampFormat format)
{
    return int(format.hours) + int(format.minutes) + int(format.seconds);
}

// 23:59:59.9 on 1 January 1970 in UTC: the widest time of day.
Instant widestClockInstant()
{
    static const Instant instant{std::chrono::milliseconds(86'399'900)};
    return instant;
}

const Calendar &utcCalendar()
{
    static const Calendar calendar = Calendar::utc();
    return calendar;
}

} // namespace

std::u16string StampFormatter::string(const LineStamp &stamp, StampFormat format)
{
    if (stamp.kind == StampMode::media) {
        if (!stamp.mediaPosition)
            return placeholder(format);
        return string(*stamp.mediaPosition, format);
    }
    if (stamp.kind == StampMode::clock) {
        if (!stamp.wallClock)
            return placeholder(format);
        return clockString(*stamp.wallClock, format, Calendar::current());
    }
    if (!stamp.remaining)
        return placeholder(format);
    return string(*stamp.remaining, format);
}

namespace {

// The countdown text of a finite \a seconds in a format that shows a field, in ASCII: short
// enough to need no memory of its own.
std::string countdownText(double seconds, StampFormat format)
{
    std::string text;
    const double magnitude = std::fabs(seconds);
    double rest = std::floor(magnitude);
    if (format.showsFraction()) {
        const double tenths = std::floor(magnitude * 10) / 10;
        // Beyond a tenth of the largest double the product overflows; such values are whole.
        if (std::isfinite(tenths))
            rest = tenths;
    }

    if (format.hours)
        appendSeparated(text, takeUnits(rest, 3600));
    if (format.minutes)
        appendSeparated(text, takeUnits(rest, 60));
    if (format.seconds)
        appendSeparated(text, takeUnits(rest, 1));
    if (format.showsFraction()) {
        // The rest is whole tenths up to the error of the subtractions above: round, don't cut.
        const long digit = std::clamp(std::lround(rest * 10), 0L, 9L);
        text += '.';
        text += static_cast<char>('0' + digit);
    }
    // The sign is tested on the value itself: -0.04 keeps it, negative zero gets none.
    return seconds < 0 ? "-" + text : text;
}

void appendNarrow(std::string &out, const std::u16string &text)
{
    for (const char16_t c : text)
        out += static_cast<char>(c);
}

} // namespace

std::u16string StampFormatter::string(double seconds, StampFormat format)
{
    if (format.isEmpty())
        return {};
    if (!std::isfinite(seconds))
        return placeholder(format);
    return widen(countdownText(seconds, format));
}

void StampFormatter::append(std::string &out, const LineStamp &stamp, StampFormat format)
{
    // The countdown's text (or the media position's) as string() gives it; everything else
    // from string() itself.
    double value = 0;
    bool counted = false;
    if (stamp.kind == StampMode::media && stamp.mediaPosition) {
        value = *stamp.mediaPosition;
        counted = true;
    } else if (stamp.kind == StampMode::countdown && stamp.remaining) {
        value = *stamp.remaining;
        counted = true;
    }
    if (counted && !format.isEmpty() && std::isfinite(value))
        out += countdownText(value, format);
    else
        appendNarrow(out, string(stamp, format));
}

std::u16string StampFormatter::placeholder(StampFormat format)
{
    if (format.isEmpty())
        return {};
    std::u16string text;
    for (int i = 0; i < shownFieldCount(format); ++i) {
        if (i > 0)
            text += u':';
        text += u"--";
    }
    if (format.showsFraction())
        text += u".-";
    return text;
}

std::u16string StampFormatter::clockString(Instant instant, StampFormat format,
                                           const Calendar &calendar)
{
    if (format.isEmpty())
        return {};
    const Calendar::Components parts = calendar.components(instant);
    std::string text;
    if (format.hours)
        appendSeparated(text, parts.hour);
    if (format.minutes)
        appendSeparated(text, parts.minute);
    if (format.seconds)
        appendSeparated(text, parts.second);
    if (format.showsFraction()) {
        const auto digit = std::min<std::int64_t>(parts.nanosecond / 100'000'000, 9);
        text += '.';
        text += static_cast<char>('0' + std::max<std::int64_t>(digit, 0));
    }
    return widen(text);
}

std::u16string StampFormatter::widestSample(double duration, StampFormat format)
{
    if (format.isEmpty())
        return {};
    std::u16string widest = string(-std::fabs(duration), format);
    for (std::u16string candidate :
         {clockString(widestClockInstant(), format, utcCalendar()), placeholder(format)}) {
        if (candidate.size() > widest.size())
            widest = std::move(candidate);
    }
    return widest + u"0";
}

} // namespace tavrinol
