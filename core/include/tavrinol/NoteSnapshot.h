// NoteSnapshot: the complete saved state of one note, and its lines with their stamps.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/MediaTrack.h"
#include "tavrinol/RecordingTimeline.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrinol {

struct NoteSnapshot {
    /// One line of a note: its text (no hard line break; soft breaks U+2028 allowed) and stamp.
    struct Line {
        Line(std::u16string text, std::optional<LineStamp> stamp)
            : text(std::move(text)), stamp(std::move(stamp))
        {}

        std::u16string text;
        std::optional<LineStamp> stamp;

        friend bool operator==(const Line &, const Line &) = default;
    };

    NoteSnapshot(std::int64_t version, double duration, std::optional<double> heldRemaining,
                 StampFormat format, StampMode stampMode, std::vector<Line> lines)
        : version(version), duration(duration), heldRemaining(heldRemaining), format(format),
          stampMode(stampMode), lines(std::move(lines))
    {}

    /// Layout version; 1 is the only one this program writes.
    std::int64_t version;
    /// Full length of the countdown timer, in seconds.
    double duration;
    /// Time to put back on the timer, which then starts paused; absent when it starts idle.
    std::optional<double> heldRemaining;
    StampFormat format;
    StampMode stampMode;
    std::vector<Line> lines;
    /// The audio recorded beside the note, when there is one.
    std::optional<RecordingTimeline> recording;
    /// The audio or video file attached to the note, as the file names it: relative to the
    /// note's folder, or absolute. Kept as read, also while that file is missing.
    std::optional<std::u16string> mediaFile;
    /// The tracks the note's media stamps were taken against, in the order they were first
    /// followed; a media stamp names one by its index (LineStamp::mediaTrack). Empty in a note
    /// that never followed any: its media stamps belong to the note's media, whatever it was.
    std::vector<MediaTrack> mediaTracks;
    /// The index in mediaTracks of the track the note followed when it was saved; nothing when
    /// it followed none. It may lie past the table's end in a file another program changed.
    std::optional<std::uint16_t> followedTrack;
    /// The lines of the file's header that are not this program's settings (another program's
    /// front matter: its keys, comments, blank lines), in file order and exactly as read. The
    /// writer puts them back after the settings, so a note opened and saved keeps them. Each
    /// holds no line feed and is not "---" once trimmed (that would end the header), as the
    /// reader gives them. Empty for a note that has none; not part of the JSON coding.
    std::vector<std::u16string> extraHeaderLines;

    /// The timer's length in a note that never set one: one hour.
    static constexpr double defaultDuration = 3600;

    /// A note with every setting at its default (an idle one-hour countdown, stamps shown as
    /// h:m:s, new lines stamped with the time left) holding \a lines.
    static NoteSnapshot withDefaults(std::vector<Line> lines = {})
    {
        return NoteSnapshot(1, defaultDuration, std::nullopt, StampFormat::clock,
                            StampMode::countdown, std::move(lines));
    }

    friend bool operator==(const NoteSnapshot &, const NoteSnapshot &) = default;
};

} // namespace tavrinol
