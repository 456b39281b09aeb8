// StampTimeline: a note's stamped lines placed on one time axis in seconds.
#include "tavrinol/StampTimeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavrinol {

namespace {

std::optional<double> placed(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > StampTimeline::momentLimit)
        return std::nullopt;
    return seconds;
}

bool isBlank(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; });
}

bool isSoftBreak(char16_t c)
{
    return c == u'\u2028' || c == u'\u2029';
}

// The segments of \a text between soft line breaks that are not blank.
void appendCueLines(std::vector<std::u16string> &out, std::u16string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSoftBreak(text[i]))
            continue;
        const std::u16string_view segment = text.substr(start, i - start);
        if (!isBlank(segment))
            out.emplace_back(segment);
        start = i + 1;
    }
}

} // namespace

StampTimeBase StampTimeline::noteTimeBase(const std::vector<NoteSnapshot::Line> &lines,
                                          double duration)
{
    std::optional<Instant> first;
    for (const NoteSnapshot::Line &line : lines)
        if (line.stamp && line.stamp->kind == StampMode::clock && line.stamp->wallClock &&
            (!first || *line.stamp->wallClock < *first))
            first = line.stamp->wallClock;

    return [duration, first](const LineStamp &stamp) -> std::optional<double> {
        if (stamp.kind == StampMode::countdown) {
            if (!stamp.remaining)
                return std::nullopt;
            return placed(duration - *stamp.remaining);
        }
        if (!stamp.wallClock || !first)
            return std::nullopt;
        // In doubles: two instants far apart (more than 292 years) would overflow the clock's
        // own ticks when subtracted.
        using Seconds = std::chrono::duration<double>;
        return placed(Seconds(stamp.wallClock->time_since_epoch()).count() -
                      Seconds(first->time_since_epoch()).count());
    };
}

StampTimeBase StampTimeline::recordingTimeBase(const RecordingTimeline &recording)
{
    return [recording](const LineStamp &stamp) -> std::optional<double> {
        if (!stamp.wallClock)
            return std::nullopt;
        const Instant instant = *stamp.wallClock;
        const auto &segments = recording.segments;
        const auto after = std::upper_bound(
            segments.begin(), segments.end(), instant,
            [](Instant value, const RecordingSegment &segment) { return value < segment.start; });
        if (after == segments.begin())
            return std::nullopt;
        const RecordingSegment &segment = *(after - 1);
        // The time base is the recording's own file: a stretch in an earlier file has no place
        // in it.
        if (recording.fileOf(segment) != recording.file)
            return std::nullopt;
        using Seconds = std::chrono::duration<double>;
        const double position =
            segment.offset + std::chrono::duration_cast<Seconds>(instant - segment.start).count();
        // A segment ends where the next one begins in the file; the time after that until the
        // next segment's start was a pause, which the file does not hold.
        if (after != segments.end() && recording.fileOf(*after) == recording.file &&
            position >= after->offset)
            return std::nullopt;
        return placed(position);
    };
}

StampTimeline::StampTimeline(const std::vector<NoteSnapshot::Line> &lines,
                             const StampTimeBase &base, double offset)
{
    // Within the limit every sum below keeps its milliseconds exact.
    offset = std::isfinite(offset) ? std::clamp(offset, -momentLimit, momentLimit) : 0;
    m_lineSeconds.reserve(lines.size());
    Entry leading{offset, {}, false};
    for (const NoteSnapshot::Line &line : lines) {
        const std::optional<double> moment = line.stamp ? base(*line.stamp) : std::nullopt;
        if (moment) {
            m_entries.push_back(Entry{*moment + offset, {line.text}, true});
            m_lineSeconds.push_back(m_entries.back().seconds);
        } else if (m_entries.empty()) {
            leading.texts.push_back(line.text);
            m_lineSeconds.emplace_back();
        } else {
            m_entries.back().texts.push_back(line.text);
            m_lineSeconds.push_back(m_entries.back().seconds);
        }
    }
    if (std::any_of(leading.texts.begin(), leading.texts.end(),
                    [](const std::u16string &text) { return !text.empty(); }))
        m_entries.insert(m_entries.begin(), std::move(leading));
}

std::vector<const StampTimeline::Entry *> StampTimeline::chronological() const
{
    std::vector<const Entry *> sorted;
    sorted.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry *a, const Entry *b) { return a->seconds < b->seconds; });
    return sorted;
}

std::vector<StampTimeline::Cue> StampTimeline::cues() const
{
    const std::vector<const Entry *> sorted = chronological();
    std::vector<Cue> cues;
    cues.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Cue cue;
        cue.start = sorted[i]->seconds;
        cue.end = i + 1 < sorted.size() ? sorted[i + 1]->seconds : cue.start + lastCueLength;
        for (const std::u16string &text : sorted[i]->texts)
            appendCueLines(cue.lines, text);
        if (cue.lines.empty() || cue.end <= 0)
            continue;
        cue.start = std::max(cue.start, 0.0);
        cues.push_back(std::move(cue));
    }
    return cues;
}

} // namespace tavrinol
