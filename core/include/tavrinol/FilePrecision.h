// FilePrecision: the precision a note file keeps of a stamp's time left and instant.
#pragma once

#include "tavrinol/Instant.h"

namespace tavrinol {

/// A stamp is taken at the precision its note file keeps, so that what the gutter shows of it is
/// the same before and after a save: the file holds milliseconds, and a finer value can show a
/// different tenth once rounded to them.
struct FilePrecision {
    /// Beyond this many milliseconds (2^40 seconds) a time is written exactly, not as a clock.
    static constexpr double exactTimeLimitMilliseconds = 1099511627776000.0;

    /// \a seconds as a note file gives it back: rounded to the nearest millisecond, halves away
    /// from zero, with the sign kept (a negative time that rounds to zero is negative zero).
    /// Values past the limit above, and values that are not finite, are kept as they are. Once
    /// applied, applying it again changes nothing, and neither does a save.
    static double time(double seconds);

    /// \a instant floored to the millisecond, as a note file gives it back.
    static Instant instant(Instant instant);
};

} // namespace tavrinol
