// LineStamp: the stamp one line of a note carries.
#pragma once

#include "tavrinol/Instant.h"
#include "tavrinol/StampMode.h"

#include <cstdint>
#include <optional>

namespace tavrinol {

struct LineStamp {
    /// Stores \a kind when given; otherwise the kind is countdown when \a remaining is present and
    /// clock when it is absent. All three are always passed: there are no defaults.
    LineStamp(std::optional<double> remaining, std::optional<Instant> wallClock,
              std::optional<StampMode> kind)
        : kind(kind.value_or(remaining ? StampMode::countdown : StampMode::clock)),
          remaining(remaining), wallClock(wallClock)
    {}

    /// A media stamp: track \a track of the note's media was at \a position seconds when the
    /// line was stamped at \a wallClock.
    static LineStamp media(double position, std::optional<Instant> wallClock,
                           std::uint16_t track = 0)
    {
        LineStamp stamp(std::nullopt, wallClock, StampMode::media);
        stamp.mediaPosition = position;
        stamp.mediaTrack = track;
        return stamp;
    }

    /// Which of the values the stamp is shown as.
    StampMode kind;
    /// Which track of the note's table of media tracks (NoteSnapshot::mediaTracks) a media stamp
    /// was taken against; 0, the first, for every other stamp and for a note without a table.
    /// An index rather than the track itself: it fits beside `kind`, so a stamp costs no more.
    std::uint16_t mediaTrack = 0;
    /// Seconds left on the timer when the line was stamped; negative in overtime.
    std::optional<double> remaining;
    /// The moment the line was stamped.
    std::optional<Instant> wallClock;
    /// Where the followed media was when the line was stamped, in seconds; only media stamps
    /// have it (a media stamp without it waits for its value).
    std::optional<double> mediaPosition;

    /// Field by field; a not-a-number `remaining` is never equal, not even to itself.
    friend bool operator==(const LineStamp &, const LineStamp &) = default;
};

} // namespace tavrinol
