// Calendar on the C library's time functions (thread-safe _r variants).
#include "tavrinol/Calendar.h"

#include <ctime>

namespace tavrinol {

Calendar Calendar::current()
{
    return Calendar(false);
}

Calendar Calendar::utc()
{
    return Calendar(true);
}

Calendar::Components Calendar::components(Instant instant) const
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<nanoseconds>(instant.time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const std::time_t t = static_cast<std::time_t>(wholeSeconds.count());

    std::tm tm{};
    const bool ok = m_utc ? gmtime_r(&t, &tm) != nullptr : localtime_r(&t, &tm) != nullptr;
    Components c;
    if (!ok)
        return c; // out of the C library's range: the fields read as their defaults
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    c.nanosecond = (sinceEpoch - wholeSeconds).count();
    c.utcOffsetSeconds = m_utc ? 0 : tm.tm_gmtoff;
    return c;
}

} // namespace tavrinol
