// StampFormatter: the short texts of stamps, countdowns and times of day.
#pragma once

#include "tavrinol/Calendar.h"
#include "tavrinol/Instant.h"
#include "tavrinol/LineStamp.h"
#include "tavrinol/StampFormat.h"

#include <string>

namespace tavrinol {

/// Pure functions; every text is ASCII made of digits, ":", "." and "-" only, and every function
/// returns the empty text for a format that shows none of hours, minutes and seconds. None fails.
struct StampFormatter {
    /// The stamp as its kind shows it: a clock stamp as the time of day of `wallClock` in the
    /// user's current zone, a countdown stamp as the countdown text of `remaining`; the placeholder
    /// when the value its kind needs is absent.
    static std::u16string string(const LineStamp &stamp, StampFormat format);
    /// string() of \a stamp appended to \a out (it is ASCII), without a text of its own: for
    /// an export that shows every stamp of a note.
    static void append(std::string &out, const LineStamp &stamp, StampFormat format);
    /// The countdown text of \a seconds: "-" for negative values, fields truncated (never rounded
    /// up), the leftmost field unbounded. A value that is not finite gives the placeholder.
    static std::u16string string(double seconds, StampFormat format);
    /// "--" per shown field joined with ":", then ".-" when the format shows a fraction.
    static std::u16string placeholder(StampFormat format);
    /// The time of day of \a instant in \a calendar's zone: two-digit 24-hour fields, the tenths
    /// digit truncated; fields never carry into one another.
    static std::u16string clockString(Instant instant, StampFormat format,
                                      const Calendar &calendar);
    /// The longest of the countdown text of -|duration|, the widest time of day and the
    /// placeholder (the earliest on a tie), with one "0" appended: sizes the stamp gutter.
    static std::u16string widestSample(double duration, StampFormat format);
};

} // namespace tavrinol
