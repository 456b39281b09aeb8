// TimedExport: the time-coded export formats of a note, by name, and the text of each.
#include "tavrinol/TimedExport.h"

#include "tavrinol/AudacityLabelExporter.h"
#include "tavrinol/ChapterListExporter.h"
#include "tavrinol/CsvExporter.h"
#include "tavrinol/SubRipExporter.h"
#include "tavrinol/WebVttExporter.h"

#include "Utf8Text.h"

namespace tavrinol {

// The switch has no default, so compilers can warn when a new format is not handled; the label
// format leaves by break and takes the return below.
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
    return "labels";
}

// Searches by the names above, so a format is found only if allFormats lists it. The match is
// exact.
std::optional<TimedExport::Format> TimedExport::fromName(std::string_view name)
{
    for (const Format format : allFormats)
        if (TimedExport::name(format) == name)
            return format;
    return std::nullopt;
}

std::string_view TimedExport::name(TimeBase base)
{
    return base == TimeBase::recording ? "recording" : "timer";
}

std::optional<TimedExport::TimeBase> TimedExport::timeBaseFromName(std::string_view name)
{
    // The time bases are listed by hand here; a new one must be added to this list as well as to
    // its name function.
    for (const TimeBase base : {TimeBase::timer, TimeBase::recording})
        if (TimedExport::name(base) == name)
            return base;
    return std::nullopt;
}

// The suffix has no dot and does not identify the format: chapters and labels both give "txt".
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
    case Format::audacityLabels:
        break;
    }
    return "txt";
}

std::u16string TimedExport::text(Format format, const NoteSnapshot &note, double offset)
{
    return text(format, note.lines, StampTimeline::noteTimeBase(note.lines, note.duration), offset);
}

std::u16string TimedExport::text(Format format, const NoteSnapshot &note, double offset,
                                 TimeBase base)
{
    if (base == TimeBase::timer)
        return text(format, note, offset);
    // A note without a recording gets a timeline with no segments, which places no stamp. All its
    // text then lands in the single leading entry at the offset.
    return text(format, note.lines,
                StampTimeline::recordingTimeBase(note.recording.value_or(RecordingTimeline{})),
                offset);
}

std::u16string TimedExport::text(Format format, const std::vector<NoteSnapshot::Line> &lines,
                                 const StampTimeBase &base, double offset)
{
    // Both time bases meet here, so the exporters see only finished moments with the offset
    // already added.
    const StampTimeline timeline(lines, base, offset);
    switch (format) {
    case Format::subRip:
        return SubRipExporter::text(timeline);
    case Format::webVtt:
        return WebVttExporter::text(timeline);
    case Format::chapters:
        return ChapterListExporter::text(timeline);
    case Format::csv:
        // CSV also takes the lines themselves; they must be the ones the timeline was built from,
        // since its per-line times follow their order.
        return CsvExporter::text(lines, timeline);
    case Format::audacityLabels:
        break;
    }
    return AudacityLabelExporter::text(timeline);
}

std::string TimedExport::utf8(Format format, const NoteSnapshot &note, double offset, TimeBase base)
{
    return Utf8Text::fromUtf16(text(format, note, offset, base));
}

} // namespace tavrinol
