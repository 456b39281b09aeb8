// StampTimeline: a note's stamped lines placed on one time axis in seconds, for the time-coded
// exports (subtitles, chapters, spreadsheets, labels).
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/RecordingTimeline.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrinol {

/// Maps a stamp to its moment in seconds on an export's time axis; nothing when the stamp cannot
/// be placed (it lacks the value its kind needs). Other time bases (a recording's own clock) plug
/// in here.
using StampTimeBase = std::function<std::optional<double>(const LineStamp &)>;

/// The lines of a note grouped under their stamps: each line that its time base can place starts
/// an entry, and the lines after it that it cannot place (unstamped lines, placeholder stamps)
/// belong to that entry. Lines before the first placed one form an entry at the axis's start.
class StampTimeline {
public:
    /// One placed line and the lines attached to it.
    struct Entry {
        /// The moment on the axis, the offset added.
        double seconds = 0;
        /// The placed line's text, then each attached line's, soft line breaks kept.
        std::vector<std::u16string> texts;
        /// False for the entry of the lines before the first placed one.
        bool stamped = true;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    /// A stretch of the axis with the text lines shown during it, for subtitles.
    struct Cue {
        double start = 0;
        double end = 0;
        /// Never empty, and no line is empty or only white space.
        std::vector<std::u16string> lines;

        friend bool operator==(const Cue &, const Cue &) = default;
    };

    /// How long the last cue lasts, in seconds.
    static constexpr double lastCueLength = 5;
    /// Moments further than this from the axis's start (about 34,800 years) are not placed, so
    /// every moment keeps its milliseconds and fits any clock text.
    static constexpr double momentLimit = 1099511627776.0; // 2^40 seconds

    /// The time base of a note whose timer lasts \a duration seconds: a countdown stamp sits at
    /// the time elapsed since the timer started (duration minus time left), a time-of-day stamp at
    /// the seconds since the earliest time-of-day stamp among \a lines. Values that are not finite
    /// or lie past momentLimit are not placed.
    static StampTimeBase noteTimeBase(const std::vector<NoteSnapshot::Line> &lines,
                                      double duration);
    /// The time base of \a recording: a stamp with a wall-clock instant sits at the position in
    /// the recording file of what was recorded at that instant. A stamp without an instant, or
    /// one taken outside every segment (before the recording, or during a pause), is not placed,
    /// so its line joins the placed line before it, as an unstamped line does. The last segment
    /// has no known end: every instant after its start is inside it.
    static StampTimeBase recordingTimeBase(const RecordingTimeline &recording);

    /// Groups \a lines by \a base, adding \a offset seconds to every moment (the entry of the
    /// lines before the first placed one sits at \a offset). An offset past momentLimit counts as
    /// the limit, one that is not finite as 0. Entries keep the note's order; an
    /// entry of leading lines is made only when those lines hold text.
    StampTimeline(const std::vector<NoteSnapshot::Line> &lines, const StampTimeBase &base,
                  double offset);

    /// The entries in the note's order.
    const std::vector<Entry> &entries() const { return m_entries; }
    /// For each line of the note: its own moment, or the moment of the entry it belongs to;
    /// nothing for lines before the first placed line.
    const std::vector<std::optional<double>> &lineSeconds() const { return m_lineSeconds; }

    /// The entries in time order (equal moments keep the note's order), pointing into
    /// entries(): valid while the timeline lives.
    std::vector<const Entry *> chronological() const;

    /// Subtitle cues in time order: each entry with text shows from its moment until the next
    /// entry's moment (lastCueLength for the last). Soft line breaks (U+2028, U+2029) start cue
    /// lines; empty and blank lines are left out, and an entry left with no line makes no cue
    /// (it still ends the cue before it). A cue that ends before the axis's start is left out,
    /// one that starts before it starts at 0.
    std::vector<Cue> cues() const;

private:
    std::vector<Entry> m_entries;
    std::vector<std::optional<double>> m_lineSeconds;
};

} // namespace tavrinol
