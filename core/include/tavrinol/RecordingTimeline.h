// RecordingTimeline: the audio recording bound to a note, and the map from instants to positions in
// its file.
#pragma once

#include "tavrinol/Instant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// One stretch recorded without a pause: the instant its first sample was taken and where that
/// sample lies in its file, in seconds from the file's start.
struct RecordingSegment {
    Instant start;
    double offset = 0;
    /// The file the stretch lies in when it is not the recording's own file (empty then): a
    /// note recorded into another file once its first could not be continued keeps playing the
    /// earlier lines from the earlier file.
    std::u16string file{};

    /// The header value of the segment: the start as a UTC date-time with milliseconds, a space and
    /// the offset as "HH:MM:SS.mmm", for example "2026-12-22T09:30:00.250Z 00:04:12.500"; then,
    /// when it has a file of its own, a space and that file's name.
    std::u16string text() const;
    /// The segment of a text in that form (hours may have more digits, the fraction fewer or
    /// more, the date-time any zone); nothing for a negative or malformed offset or date-time.
    static std::optional<RecordingSegment> parse(std::u16string_view text);

    friend bool operator==(const RecordingSegment &, const RecordingSegment &) = default;
};

/// A place in a recording: the file (as the header names it) and seconds from its start.
struct RecordingPlace {
    std::u16string file;
    double seconds = 0;

    friend bool operator==(const RecordingPlace &, const RecordingPlace &) = default;
};

/// The recording of a note: its file and its segments, in the order they were recorded (starts
/// ascending, and offsets ascending within each file). Paused time is not in the file, so each
/// resume starts a segment.
struct RecordingTimeline {
    /// The audio file recorded last: a name beside the note file, or an absolute path while the
    /// note has none.
    std::u16string file;
    std::vector<RecordingSegment> segments;

    /// The file \a segment lies in.
    const std::u16string &fileOf(const RecordingSegment &segment) const
    {
        return segment.file.empty() ? file : segment.file;
    }
    /// The file and position of what was recorded at \a instant, as position() reckons it within
    /// the file of the segment that holds the instant.
    std::optional<RecordingPlace> place(Instant instant) const;
    /// The instant at which the sound at \a seconds into \a file was recorded, from that file's
    /// segments only; nothing when it has none or the position is negative.
    std::optional<Instant> instant(const std::u16string &file, double seconds) const;

    /// The position, in seconds, of what was recorded at \a instant within its segment's file. An
    /// instant inside a pause maps to where the recording paused. Nothing when there are no
    /// segments or \a instant is before the first one; past the last segment's start the position
    /// grows without a bound (the file's length is not known here).
    std::optional<double> position(Instant instant) const;
    /// The instant at which the sound at \a position (seconds) of the recording's own file was
    /// recorded; nothing when there are no segments or the position is negative.
    std::optional<Instant> instant(double position) const;

    friend bool operator==(const RecordingTimeline &, const RecordingTimeline &) = default;
};

} // namespace tavrinol
