// Calendar: breaks instants into civil date and time in one time zone (the user's zone or UTC).
#pragma once

#include "tavrinol/Instant.h"

#include <cstdint>

namespace tavrinol {

class Calendar {
public:
    /// Civil date and time of an instant in the calendar's zone.
    struct Components {
        int year = 1970;
        int month = 1; ///< 1 to 12
        int day = 1;   ///< 1 to 31
        int hour = 0;  ///< 0 to 23
        int minute = 0;
        int second = 0;
        std::int64_t nanosecond = 0; ///< 0 to 999,999,999, never rounded
        std::int64_t utcOffsetSeconds = 0;

        friend bool operator==(const Components &, const Components &) = default;
    };

    /// The user's current zone: the process time zone (TZ, else the system's).
    static Calendar current();
    /// Gregorian calendar in UTC.
    static Calendar utc();

    bool isUtc() const { return m_utc; }

    /// The instant's civil date and time in this calendar's zone. Instants before the epoch and
    /// fractions of a second are floored, so the nanosecond never carries into the next second.
    Components components(Instant instant) const;

    friend bool operator==(const Calendar &, const Calendar &) = default;

private:
    explicit Calendar(bool utc) : m_utc(utc) {}
    bool m_utc;
};

} // namespace tavrinol
