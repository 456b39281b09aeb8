// StampTimeLookup: the line a typed time leads to ("Go to Time…"), and reading that time.
#pragma once

#include "tavrinol/Calendar.h"
#include "tavrinol/LineStamp.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Finds the line of a moment in a note: the first line, in the note's order, stamped at or after
/// it. Lines without a stamp of the kind asked for are skipped; a moment after every stamp gives
/// the last stamped line, one before every stamp the first.
class StampTimeLookup {
public:
    /// Time left on a countdown, as "h:mm:ss", "m:ss" or a number of minutes, each with optional
    /// tenths ("25:00.5") and a leading "-" for overtime; blanks around it are ignored. Nothing for
    /// any other text, or minutes or seconds of 60 or more after a colon.
    static std::optional<double> parseCountdown(std::u16string_view text);
    /// A time of day as "h", "h:mm" or "h:mm:ss" (with optional tenths), hours 0 to 23, as seconds
    /// since midnight; nothing for any other text.
    static std::optional<double> parseTimeOfDay(std::u16string_view text);

    /// In countdown order (more time left is earlier): the first line whose stamp has a time left
    /// of at most \a remaining. Only stamps with a time left count. Nothing when no line has one.
    static std::optional<std::int64_t>
    lineForCountdown(const std::vector<std::optional<LineStamp>> &stamps, double remaining);
    /// The first line stamped with a moment at or after \a secondsOfDay in \a calendar's zone.
    /// Only stamps with a time of day count. The time is taken on the day of the first such stamp,
    /// or on the next day when it lies before that stamp and the note's stamps reach that far (a
    /// note kept past midnight). Nothing when no line has a time of day.
    static std::optional<std::int64_t>
    lineForTimeOfDay(const std::vector<std::optional<LineStamp>> &stamps, double secondsOfDay,
                     const Calendar &calendar);
};

} // namespace tavrinol
