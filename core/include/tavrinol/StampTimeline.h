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

/// Tells whether the line of a stamp has no place on an export's time axis at all (such as a line
/// written before the recording began): it is left out, with the lines that belong to it.
using StampExclusion = std::function<bool(const LineStamp &)>;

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
    /// The shortest cue, in seconds: players skip or flash shorter ones, and a cue that ends where
    /// it starts is rejected by some. Entries closer than this to a cue's start join that cue.
    static constexpr double minimumCueLength = 1;
    /// Moments further than this from the axis's start (about 34,800 years) are not placed, so
    /// every moment keeps its milliseconds and fits any clock text.
    static constexpr double momentLimit = 1099511627776.0; // 2^40 seconds

    /// The time base of a note whose timer lasts \a duration seconds. In a countdown note (one
    /// of \a lines has a countdown stamp with its time left) the axis is the timer's: a stamp of
    /// either kind that carries its time left sits at the time elapsed since the timer started
    /// (duration minus time left); a stamp with only an instant (a time of day taken while the
    /// timer was idle) sits that far from the stamp nearest in time that carries both, and is not
    /// placed when no stamp does. In a note of time-of-day stamps only, a stamp sits at the seconds
    /// since the earliest instant among them. Values that are not finite or lie past momentLimit
    /// are not placed.
    static StampTimeBase noteTimeBase(const std::vector<NoteSnapshot::Line> &lines,
                                      double duration);
    /// noteTimeBase() of a note whose stamps, in order, are \a stamps.
    static StampTimeBase noteTimeBaseOf(const std::vector<LineStamp> &stamps, double duration);
    /// The time base of \a recording: a stamp with a wall-clock instant sits at the position in
    /// the recording file of what was recorded at that instant. A stamp without an instant, or
    /// one taken outside every segment (before the recording, or during a pause), is not placed,
    /// so its line joins the placed line before it, as an unstamped line does. The last segment
    /// has no known end: every instant after its start is inside it.
    static StampTimeBase recordingTimeBase(const RecordingTimeline &recording);
    /// The lines \a recording does not hold: those stamped with an instant before its first
    /// segment (all of them when it has none).
    static StampExclusion beforeRecording(const RecordingTimeline &recording);

    /// The time base of the media a note followed: a media stamp of track \a track sits at its
    /// position. No other stamp is placed.
    static StampTimeBase mediaTimeBase(std::uint16_t track);
    /// The lines that have no place on track \a track: those with a stamp that is not a media
    /// stamp of that track.
    static StampExclusion otherThanMediaTrack(std::uint16_t track);

    /// Groups \a lines by \a base, adding \a offset seconds to every moment (the entry of the
    /// lines before the first placed one sits at \a offset). An offset past momentLimit counts as
    /// the limit, one that is not finite as 0. Entries keep the note's order; an
    /// entry of leading lines is made only when those lines hold text. Lines that \a leftOut
    /// excludes, and the lines that belong to them, are in no entry; given \a leftOut, so are
    /// the lines before the first placed one.
    StampTimeline(const std::vector<NoteSnapshot::Line> &lines, const StampTimeBase &base,
                  double offset, const StampExclusion &leftOut = {});

    /// The entries in the note's order.
    const std::vector<Entry> &entries() const { return m_entries; }
    /// For each line of the note: its own moment, or the moment of the entry it belongs to;
    /// nothing for lines before the first placed line and for lines left out.
    const std::vector<std::optional<double>> &lineSeconds() const { return m_lineSeconds; }
    /// How many lines with text (not blank) are in no entry because they were left out.
    std::size_t leftOutLines() const { return m_leftOut; }

    /// The entries in time order (equal moments keep the note's order), pointing into
    /// entries(): valid while the timeline lives.
    std::vector<const Entry *> chronological() const;

    /// Subtitle cues in time order: each entry with text shows from its moment until the next
    /// entry's moment (lastCueLength for the last). Soft line breaks (U+2028, U+2029) start cue
    /// lines; empty and blank lines are left out, and an entry left with no line makes no cue
    /// (it still ends the cue before it). Of the entries before the axis's start only the one
    /// running at 0 is kept, starting at 0. An entry less than minimumCueLength after the start
    /// of the cue before joins that cue, so every cue lasts at least minimumCueLength and starts
    /// where the one before ends or later.
    std::vector<Cue> cues() const;

private:
    std::vector<Entry> m_entries;
    std::vector<std::optional<double>> m_lineSeconds;
    std::size_t m_leftOut = 0;
};

} // namespace tavrinol
