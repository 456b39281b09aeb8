// LocalDateTime: the note file's zone-less local date-time "yyyy-MM-ddTHH:mm:ss.SSS", written and
// read in the user's current time zone.
#pragma once

#include "tavrinol/Instant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinol {

/// One conversion session in the process time zone as it is when the object is made (TZ is
/// re-read then). It remembers UTC offsets per hour, so keep one object for a whole file and do not
/// share it between threads.
class LocalDateTime {
public:
    LocalDateTime();

    /// Appends the 23-character text of \a instant in the user's zone, for example
    /// "2024-03-05T10:15:02.250". The milliseconds are floored, never rounded up.
    void append(Instant instant, std::u16string &out);

    /// The instant of a text in exactly that form: fixed digit counts, a real calendar date, a time
    /// of day with seconds 00 to 59, and a result an Instant can hold; nothing otherwise.
    /// A local time that the zone skips (the hour lost when daylight saving starts) is read with
    /// the offset in force before the change, so it lands that much later. A local time that
    /// occurs twice (the hour repeated when daylight saving ends) gives the earlier candidate that
    /// is not before \a neighbour, the instant of the stamp read before it (the later candidate
    /// when both are before it), and the earlier one when there is no neighbour.
    std::optional<Instant> parse(std::u16string_view text, std::optional<Instant> neighbour);

    /// The zone's offset from UTC, in seconds, at the given second since the epoch.
    std::int64_t utcOffset(std::int64_t unixSeconds);

private:
    struct CachedHour {
        std::int64_t hour = INT64_MIN;
        std::int64_t offset = 0;
    };
    std::array<CachedHour, 64> m_hours{};
};

} // namespace tavrinol
