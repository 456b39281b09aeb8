// TimedExport: the time-coded export formats of a note, by name, and the text of each.
#pragma once

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampTimeline.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinol {

struct TimedExport {
    enum class Format { subRip, webVtt, chapters, csv, audacityLabels };
    static constexpr std::array<Format, 5> allFormats{
        Format::subRip, Format::webVtt, Format::chapters, Format::csv, Format::audacityLabels};
    /// What the moments count from: the note's own timer (StampTimeline::noteTimeBase), the
    /// position in the note's recording file (StampTimeline::recordingTimeBase), or the position
    /// in the media the note followed (StampTimeline::mediaTimeBase, of mediaTrack()).
    enum class TimeBase { timer, recording, media };

    /// The track whose positions the media time base takes: the one the note followed when it
    /// was saved, else its first.
    static std::uint16_t mediaTrack(const NoteSnapshot &note);

    /// The command line's name of \a base: "timer", "recording", "media".
    static std::string_view name(TimeBase base);
    /// The time base of a name as name() gives it; nothing for other texts.
    static std::optional<TimeBase> timeBaseFromName(std::string_view name);

    /// The command line's name of \a format: "srt", "vtt", "chapters", "csv", "labels".
    static std::string_view name(Format format);
    /// The format of a name as name() gives it (letter case matters); nothing for other texts.
    static std::optional<Format> fromName(std::string_view name);
    /// The file name extension an export in \a format gets, without the point.
    static std::string_view fileSuffix(Format format);

    /// The note in \a format on the note's own time base (StampTimeline::noteTimeBase for its
    /// timer's duration), every moment moved by \a offset seconds: where the recording was when
    /// the time base started. A non-finite \a offset counts as 0. Never fails.
    static std::u16string text(Format format, const NoteSnapshot &note, double offset);
    /// The note in \a format on \a base, moved by \a offset seconds. On the recording's time
    /// base the lines written before the recording began are left out (see File), and a note
    /// without a recording has no line placed.
    static std::u16string text(Format format, const NoteSnapshot &note, double offset,
                               TimeBase base);
    /// \a lines in \a format with their moments on \a base, moved by \a offset seconds: the same
    /// writers on another time base (such as a recording's own clock). Lines that \a leftOut
    /// excludes are in no cue, chapter or label, and have no elapsed time in the CSV.
    static std::u16string text(Format format, const std::vector<NoteSnapshot::Line> &lines,
                               const StampTimeBase &base, double offset,
                               const StampExclusion &leftOut = {});

    /// An export as the bytes of its file, and how many of the note's lines it leaves out.
    struct File {
        /// What utf8() gives.
        std::string bytes;
        /// On the recording's time base, the lines written before the recording began (and the
        /// lines that belong to them), which the recording does not hold; the CSV keeps them as
        /// rows without an elapsed time and counts none. On the media time base, the lines
        /// stamped against another track or with no media stamp (and those that belong to
        /// them). 0 on the timer's time base.
        std::size_t leftOutLines = 0;
    };
    /// The file of \a note in \a format on \a base, moved by \a offset seconds.
    static File file(Format format, const NoteSnapshot &note, double offset, TimeBase base);
    /// text() as the UTF-8 bytes of the file, the CSV's byte-order mark included (Qt's UTF-8
    /// conversion drops it, so files and standard output are written from these bytes).
    static std::string utf8(Format format, const NoteSnapshot &note, double offset,
                            TimeBase base = TimeBase::timer);
};

} // namespace tavrinol
