// StampShift: moves the value that stamps show by a signed duration, to correct stamps taken
// against a timer started late or a clock that was off.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/LineStampTable.h"

#include <cstdint>

namespace tavrinol {

struct StampShift {
    /// \a stamp with the value it shows moved by \a seconds: a countdown stamp's time left, a
    /// time-of-day stamp's moment. The other value it may carry (the moment a countdown stamp was
    /// taken, the time left a time-of-day stamp recorded) stays, because it was right. A value
    /// the stamp lacks stays absent; \a seconds that are not finite, and a moment that would
    /// leave the range an Instant holds, change nothing.
    static LineStamp shifted(const LineStamp &stamp, double seconds);

    /// Shifts the stamps of the \a lineCount lines from \a firstLine that lie inside the table.
    /// Returns how many stamps changed: 0 when none of those lines has a stamp that moves.
    static std::int64_t apply(LineStampTable &table, std::int64_t firstLine, std::int64_t lineCount,
                              double seconds);
};

} // namespace tavrinol
