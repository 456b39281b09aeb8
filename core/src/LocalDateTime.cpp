// LocalDateTime: local date-times on the C library's zone data, with UTC offsets remembered per
// hour.
#include "tavrinol/LocalDateTime.h"

#include "CivilTime.h"
#include "DateTimeText.h"
#include "DecimalDigits.h"

#include <ctime>

namespace tavrinol {

namespace {

using civil::floorDiv;

std::int64_t offsetFromLibrary(std::int64_t unixSeconds)
{
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
        return 0;
    return tm.tm_gmtoff;
}

} // namespace

LocalDateTime::LocalDateTime()
{
    // localtime_r need not look at TZ again by itself; the object follows the zone of its making.
    tzset();
}

std::int64_t LocalDateTime::utcOffset(std::int64_t unixSeconds)
{
    // Zones change their offset at most once an hour in practice, so an hour whose first and last
    // second share an offset is taken to have it throughout. Hours with a change inside are asked
    // of the C library second by second.
    const std::int64_t hour = floorDiv(unixSeconds, 3600);
    CachedHour &slot = m_hours[static_cast<std::size_t>(hour & 63)];
    if (slot.hour == hour)
        return slot.offset;
    const std::int64_t first = offsetFromLibrary(hour * 3600);
    const std::int64_t last = offsetFromLibrary(hour * 3600 + 3599);
    if (first != last)
        return offsetFromLibrary(unixSeconds);
    slot = {hour, first};
    return first;
}

void LocalDateTime::append(Instant instant, std::u16string &out)
{
    using namespace std::chrono;
    const std::int64_t ms = floor<milliseconds>(instant.time_since_epoch()).count();
    const std::int64_t utcSeconds = floorDiv(ms, 1000);
    const std::int64_t local = utcSeconds + utcOffset(utcSeconds);
    civil::appendDateTime(out, local, ms - utcSeconds * 1000);
}

std::optional<Instant> LocalDateTime::parse(std::u16string_view text,
                                            std::optional<Instant> neighbour)
{
    // yyyy-MM-ddTHH:mm:ss.SSS
    if (text.size() != 23 || text[19] != u'.')
        return std::nullopt;
    const std::optional<std::int64_t> civilSeconds = civil::readDateTime(text);
    const int millisecond = decimal::read(text, 20, 3);
    if (!civilSeconds || millisecond < 0)
        return std::nullopt;
    const std::int64_t local = *civilSeconds;

    // The instants t with t + offset(t) == local. Offsets a day before and after cover both sides
    // of any one change; each is a solution only if it is the offset in force at its own instant.
    const std::int64_t before = utcOffset(local - 86400);
    const std::int64_t after = utcOffset(local + 86400);
    std::optional<std::int64_t> earlier;
    std::optional<std::int64_t> later;
    for (const std::int64_t offset : {before, after}) {
        if (utcOffset(local - offset) != offset)
            continue;
        const std::int64_t candidate = local - offset;
        if (!earlier || candidate == *earlier)
            earlier = candidate;
        else
            later = candidate;
    }
    if (earlier && later && *later < *earlier)
        std::swap(earlier, later);

    std::int64_t utc;
    if (!earlier) {
        utc = local - before; // skipped: read with the offset before the change
    } else if (!later || !neighbour) {
        utc = *earlier;
    } else {
        // Lines are written forward in time: the first reading that does not go back before the
        // stamp above, and the later one when both do (the nearer of the two then).
        using namespace std::chrono;
        const std::int64_t above = floor<seconds>(neighbour->time_since_epoch()).count();
        utc = *earlier >= above ? *earlier : *later;
    }
    return civil::instantFrom(utc, std::int64_t{millisecond} * 1'000'000);
}

} // namespace tavrinol
