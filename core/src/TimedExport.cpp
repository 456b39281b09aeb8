// TimedExport: the time-coded export formats of a note, by name, and the text of each.
#include "tavrinol/TimedExport.h"

#include "tavrinol/AudacityLabelExporter.h"
#include "tavrinol/ChapterListExporter.h"
#include "tavrinol/CsvExporter.h"
#include "tavrinol/SubRipExporter.h"
#include "tavrinol/WebVttExporter.h"

#include "tavrinol/Utf8Text.h"

namespace tavrinol {

// Turns a note into one of five time-coded text formats and maps formats and time bases to and
// from their names. Each export follows the same path: a time base and an optional exclusion rule
// place the note's lines on a StampTimeline, and the format's writer then renders that timeline.
// The functions keep no state between calls, so they can be called in any order.
std::string_view TimedExport::name(Format format)
{
    switch (format) {
    case Format::subRip:
        return "srt";
    case Format::webVtt:
        return "vtt";
    case Format::chapters:
        return "chapters";
    case Format::csv:
        return "csv";
    case Format::audacityLabels:
        break;
    }
    // Stands after the switch so that a value outside the enumeration also gets a name, while the
    // switch, having no default, lets the compiler warn about an unhandled enumerator.
    return "labels";
}

std::optional<TimedExport::Format> TimedExport::fromName(std::string_view name)
{
    // Compares with name(), so both directions share one spelling; the match is exact, and "SRT"
    // finds nothing.
    for (const Format format : allFormats)
        if (TimedExport::name(format) == name)
            return format;
    return std::nullopt;
}

std::string_view TimedExport::name(TimeBase base)
{
    switch (base) {
    case TimeBase::recording:
        return "recording";
    case TimeBase::media:
        return "media";
    case TimeBase::timer:
        break;
    }
    return "timer";
}

std::uint16_t TimedExport::mediaTrack(const NoteSnapshot &note)
{
    return note.followedTrack.value_or(0);
}

std::optional<TimedExport::TimeBase> TimedExport::timeBaseFromName(std::string_view name)
{
    // A new time base must be added to this list too, or its name is not recognised here.
    for (const TimeBase base : {TimeBase::timer, TimeBase::recording, TimeBase::media})
        if (TimedExport::name(base) == name)
            return base;
    return std::nullopt;
}

std::string_view TimedExport::fileSuffix(Format format)
{
    switch (format) {
    case Format::subRip:
        return "srt";
    case Format::webVtt:
        return "vtt";
    case Format::csv:
        return "csv";
    case Format::chapters:
    // Chapters and labels share "txt", so a suffix does not identify its format.
    case Format::audacityLabels:
        break;
    }
    return "txt";
}

// Always uses the timer's axis. With a duration of 600, a countdown stamp with 588 seconds left
// lies at 12, and an offset of -2 moves it to 10.
std::u16string TimedExport::text(Format format, const NoteSnapshot &note, double offset)
{
    return text(format, note.lines, StampTimeline::noteTimeBase(note.lines, note.duration), offset);
}

namespace {

// The writer of \a format for \a timeline of \a lines.
std::u16string written(TimedExport::Format format, const std::vector<NoteSnapshot::Line> &lines,
                       const StampTimeline &timeline)
{
    switch (format) {
    case TimedExport::Format::subRip:
        return SubRipExporter::text(timeline);
    case TimedExport::Format::webVtt:
        return WebVttExporter::text(timeline);
    case TimedExport::Format::chapters:
        return ChapterListExporter::text(timeline);
    case TimedExport::Format::csv:
        return CsvExporter::text(lines, timeline);
    case TimedExport::Format::audacityLabels:
        break;
    }
    return AudacityLabelExporter::text(timeline);
}

StampTimeline timelineOf(const NoteSnapshot &note, double offset, TimedExport::TimeBase base)
{
    // No exclusion is passed, so text before the first placed line is kept, in a leading entry at
    // the offset.
    if (base == TimedExport::TimeBase::timer)
        return StampTimeline(note.lines, StampTimeline::noteTimeBase(note.lines, note.duration),
                             offset);
    if (base == TimedExport::TimeBase::media) {
        const std::uint16_t track = TimedExport::mediaTrack(note);
        return StampTimeline(note.lines, StampTimeline::mediaTimeBase(track), offset,
                             StampTimeline::otherThanMediaTrack(track));
    }
    // A note without a recording gets an empty one: no stamp can be placed, and every line is left
    // out.
    const RecordingTimeline recording = note.recording.value_or(RecordingTimeline{});
    return StampTimeline(note.lines, StampTimeline::recordingTimeBase(recording), offset,
                         StampTimeline::beforeRecording(recording));
}

} // namespace

std::u16string TimedExport::text(Format format, const NoteSnapshot &note, double offset,
                                 TimeBase base)
{
    return written(format, note.lines, timelineOf(note, offset, base));
}

std::u16string TimedExport::text(Format format, const std::vector<NoteSnapshot::Line> &lines,
                                 const StampTimeBase &base, double offset,
                                 const StampExclusion &leftOut)
{
    return written(format, lines, StampTimeline(lines, base, offset, leftOut));
}

TimedExport::File TimedExport::file(Format format, const NoteSnapshot &note, double offset,
                                    TimeBase base)
{
    const StampTimeline timeline = timelineOf(note, offset, base);
    // The count covers non-blank lines, including unstamped ones that follow an excluded stamp: a
    // line stamped for another media track and one continuation give 2. CSV reports 0, as its
    // writer receives all the note's lines.
    return File{Utf8Text::fromUtf16(written(format, note.lines, timeline)),
                format == Format::csv ? 0 : timeline.leftOutLines()};
}

std::string TimedExport::utf8(Format format, const NoteSnapshot &note, double offset, TimeBase base)
{
    return file(format, note, offset, base).bytes;
}

} // namespace tavrinol
