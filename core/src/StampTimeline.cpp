// StampTimeline: a note's stamped lines placed on one time axis in seconds.
#include "tavrinol/StampTimeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavrinol {

namespace {

// Gate for the results of both time bases: NaN, infinities and magnitudes above momentLimit become
// nullopt, while the limit itself passes. The constructor then treats such a line like one without
// a stamp.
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
    // Runs one step past the last character so that the final segment is flushed by the same code.
    // "a", two soft breaks and "b" give just "a" and "b", because an empty segment counts as
    // blank.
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

namespace {

// noteTimeBase() of the stamps that \a stampOf finds in \a items (null for an unstamped one).
template <typename Items, typename StampOf>
StampTimeBase timeBaseOf(const Items &items, StampOf stampOf, double duration)
{
    using Seconds = std::chrono::duration<double>;
    // In doubles: two instants far apart (more than 292 years) would overflow the clock's own
    // ticks when subtracted.
    const auto secondsOf = [](Instant instant) {
        return Seconds(instant.time_since_epoch()).count();
    };
    const auto timeLeft = [](const LineStamp &stamp) {
        return stamp.remaining && std::isfinite(*stamp.remaining) ? stamp.remaining : std::nullopt;
    };

    bool countdownNote = false;
    std::optional<Instant> first;
    // (instant, elapsed) of every stamp that carries both, by instant: what ties a time of day to
    // the timer's axis.
    std::vector<std::pair<double, double>> anchors;
    for (const auto &item : items) {
        const LineStamp *const found = stampOf(item);
        if (!found)
            continue;
        const LineStamp &stamp = *found;
        const std::optional<double> left = timeLeft(stamp);
        if (stamp.kind == StampMode::countdown && left)
            countdownNote = true;
        if (stamp.wallClock && (!first || *stamp.wallClock < *first))
            first = stamp.wallClock;
        if (left && stamp.wallClock)
            anchors.emplace_back(secondsOf(*stamp.wallClock), duration - *left);
    }
    std::sort(anchors.begin(), anchors.end());

    if (!countdownNote) {
        return [first, secondsOf](const LineStamp &stamp) -> std::optional<double> {
            if (!stamp.wallClock || !first)
                return std::nullopt;
            return placed(secondsOf(*stamp.wallClock) - secondsOf(*first));
        };
    }
    return [duration, timeLeft, secondsOf,
            anchors = std::move(anchors)](const LineStamp &stamp) -> std::optional<double> {
        if (const std::optional<double> left = timeLeft(stamp))
            return placed(duration - *left);
        if (!stamp.wallClock || anchors.empty())
            return std::nullopt;
        const double at = secondsOf(*stamp.wallClock);
        auto nearest = std::lower_bound(anchors.begin(), anchors.end(), at,
                                        [](const std::pair<double, double> &anchor, double value) {
                                            return anchor.first < value;
                                        });
        if (nearest == anchors.end() ||
            (nearest != anchors.begin() && at - (nearest - 1)->first < nearest->first - at))
            --nearest;
        return placed(nearest->second + (at - nearest->first));
    };
}

} // namespace

StampTimeBase StampTimeline::noteTimeBase(const std::vector<NoteSnapshot::Line> &lines,
                                          double duration)
{
    return timeBaseOf(
        lines, [](const NoteSnapshot::Line &line) { return line.stamp ? &*line.stamp : nullptr; },
        duration);
}

StampTimeBase StampTimeline::noteTimeBaseOf(const std::vector<LineStamp> &stamps, double duration)
{
    return timeBaseOf(
        stamps, [](const LineStamp &stamp) { return &stamp; }, duration);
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

StampTimeBase StampTimeline::mediaTimeBase(std::uint16_t track)
{
    return [track](const LineStamp &stamp) -> std::optional<double> {
        if (stamp.kind != StampMode::media || stamp.mediaTrack != track || !stamp.mediaPosition)
            return std::nullopt;
        return placed(*stamp.mediaPosition);
    };
}

StampExclusion StampTimeline::otherThanMediaTrack(std::uint16_t track)
{
    // A media stamp still waiting for its value belongs to the line above, as on every base.
    return [track](const LineStamp &stamp) {
        return stamp.kind != StampMode::media ? true
                                              : stamp.mediaTrack != track && stamp.mediaPosition;
    };
}

StampExclusion StampTimeline::beforeRecording(const RecordingTimeline &recording)
{
    const std::optional<Instant> start =
        recording.segments.empty() ? std::nullopt : std::optional(recording.segments.front().start);
    return [start](const LineStamp &stamp) {
        return stamp.wallClock && (!start || *stamp.wallClock < *start);
    };
}

StampTimeline::StampTimeline(const std::vector<NoteSnapshot::Line> &lines,
                             const StampTimeBase &base, double offset,
                             const StampExclusion &leftOut)
{
    // Within the limit every sum below keeps its milliseconds exact.
    offset = std::isfinite(offset) ? std::clamp(offset, -momentLimit, momentLimit) : 0;
    m_lineSeconds.reserve(lines.size());
    Entry leading{offset, {}, false};
    // Whether the lines now read belong to a line that was left out.
    bool leaving = false;
    for (const NoteSnapshot::Line &line : lines) {
        std::optional<double> moment;
        if (line.stamp && leftOut && leftOut(*line.stamp))
            leaving = true;
        else if (line.stamp && (moment = base(*line.stamp)))
            leaving = false;
        if (leaving) {
            m_leftOut += isBlank(line.text) ? 0u : 1u;
            m_lineSeconds.emplace_back();
        } else if (moment) {
            m_entries.push_back(Entry{*moment + offset, {line.text}, true});
            m_lineSeconds.push_back(m_entries.back().seconds);
        } else if (m_entries.empty()) {
            // Where lines can be left out, those before the first placed line are: nothing ties
            // them to the axis (on a recording, they were written before it began).
            if (leftOut)
                m_leftOut += isBlank(line.text) ? 0u : 1u;
            else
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

// The pointers refer into m_entries, so they must not outlive this timeline. The stable sort keeps
// note order among entries with equal times.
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
    // Of the entries at or before the axis's start, the last is the one running there.
    std::size_t first = 0;
    while (first + 1 < sorted.size() && sorted[first + 1]->seconds <= 0)
        ++first;
    std::vector<Cue> cues;
    cues.reserve(sorted.size() - first);
    bool open = false; // whether the last cue still waits for its end
    for (std::size_t i = first; i < sorted.size(); ++i) {
        const double start = std::max(sorted[i]->seconds, 0.0);
        std::vector<std::u16string> lines;
        for (const std::u16string &text : sorted[i]->texts)
            appendCueLines(lines, text);
        if (open && start < cues.back().start + minimumCueLength) {
            cues.back().lines.insert(cues.back().lines.end(), lines.begin(), lines.end());
            continue;
        }
        if (open)
            cues.back().end = start;
        open = !lines.empty();
        if (open)
            cues.push_back(Cue{start, 0, std::move(lines)});
    }
    if (open)
        cues.back().end = cues.back().start + lastCueLength;
    return cues;
}

} // namespace tavrinol
