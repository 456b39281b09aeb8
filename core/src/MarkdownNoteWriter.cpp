// MarkdownNote writer: a snapshot to the text of its note file.
//
// The note file
// -------------
// A UTF-8 text, line feeds only, every line (the last too) ended by one:
//
//   ---
//   timer: HH:MM:SS                  the timer's full length, whole seconds
//   remaining: [-]HH:MM:SS.mmm       only when the timer starts out paused with that time left
//   detail: h:m:s.1                  the shown fields: tokens h, m, s or s.1, joined by ":"; "none"
//   stamps: clock                    only when new lines are stamped with the time of day
//   ---
//   (one empty line)
//   one or more physical lines per note line
//
// A stamped note line begins with its stamp in brackets, then a space and the text:
//
//   [[-]HH:MM:SS.mmm] text                           time left on the timer
//   [[-]HH:MM:SS.mmm @ yyyy-MM-ddTHH:mm:ss.SSS] text time left, and when it was taken
//   [@ yyyy-MM-ddTHH:mm:ss.SSS] text                 time of day
//   [@ yyyy-MM-ddTHH:mm:ss.SSS [-]HH:MM:SS.mmm] text time of day, and the time left then
//   [--:--:--.---] text                              a stamp still waiting for its value
//
// Date-times are local to the user's zone, without an offset. Hours grow past two digits as
// needed. A time that is not finite, or too large for its milliseconds to survive a double, is
// written as "[-]00:00:" followed by the shortest decimal (or "inf", "nan") that reads back as the
// same number; the timer line does the same for durations past 2^53 seconds.
//
// A soft line break (U+2028) inside a note line starts a continuation line, indented to the column
// where the text began: two spaces for an unstamped line, the stamp's width plus one for a stamped
// one. Trailing spaces of every physical line are dropped; nothing is escaped.
#include "tavrinol/MarkdownNote.h"

#include "tavrinol/LocalDateTime.h"

#include "DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tavrinol {

namespace {

constexpr char16_t softLineBreak = u'\u2028';

// Below these magnitudes the clock forms are exact: a whole number of seconds, or of
// milliseconds, that reads back as the same double and writes again as the same text.
constexpr double durationLimit = 9007199254740992.0; // 2^53 seconds
constexpr double timeLimit = 1099511627776.0;        // 2^40 seconds

void appendAscii(std::u16string &out, std::string_view ascii)
{
    for (const char c : ascii)
        out += static_cast<char16_t>(c);
}

// "00:00:" and the shortest text that reads back as exactly \a magnitude.
void appendExact(std::u16string &out, double magnitude)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    out += u"00:00:";
    appendAscii(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void appendDuration(std::u16string &out, double duration)
{
    const double magnitude = std::fabs(duration);
    const double rounded = std::round(magnitude);
    if (!(rounded < durationLimit)) {
        appendExact(out, magnitude);
        return;
    }
    const auto s = static_cast<std::int64_t>(rounded);
    decimal::append(out, s / 3600, 2);
    out += u':';
    decimal::append(out, s / 60 % 60, 2);
    out += u':';
    decimal::append(out, s % 60, 2);
}

void appendSignedTime(std::u16string &out, double seconds)
{
    // The sign is tested on the value itself: -0.0004 keeps it, negative zero and NaN get none.
    if (seconds < 0)
        out += u'-';
    const double magnitude = std::fabs(seconds);
    if (!(magnitude < timeLimit)) {
        appendExact(out, magnitude);
        return;
    }
    const auto ms = static_cast<std::int64_t>(std::round(magnitude * 1000));
    decimal::append(out, ms / 3'600'000, 2);
    out += u':';
    decimal::append(out, ms / 60'000 % 60, 2);
    out += u':';
    decimal::append(out, ms % 60'000 / 1000, 2);
    out += u'.';
    decimal::append(out, ms % 1000, 3);
}

void appendDetail(std::u16string &out, StampFormat format)
{
    const std::size_t start = out.size();
    const auto token = [&](std::u16string_view text) {
        if (out.size() > start)
            out += u':';
        out += text;
    };
    if (format.hours)
        token(u"h");
    if (format.minutes)
        token(u"m");
    if (format.seconds)
        token(format.subseconds ? u"s.1" : u"s");
    if (out.size() == start)
        out += u"none";
}

void appendStamp(std::u16string &out, const LineStamp &stamp, LocalDateTime &dates)
{
    if (stamp.kind == StampMode::countdown) {
        if (!stamp.remaining) {
            out += MarkdownNote::placeholderField;
            return;
        }
        appendSignedTime(out, *stamp.remaining);
        if (stamp.wallClock) {
            out += u" @ ";
            dates.append(*stamp.wallClock, out);
        }
        return;
    }
    if (!stamp.wallClock) {
        out += MarkdownNote::placeholderField;
        return;
    }
    out += u"@ ";
    dates.append(*stamp.wallClock, out);
    if (stamp.remaining) {
        out += u' ';
        appendSignedTime(out, *stamp.remaining);
    }
}

// A carriage return left at the end of a physical line would merge with its line feed when read,
// one per save; it is dropped together with the trailing spaces.
void endPhysicalLine(std::u16string &out, std::size_t lineStart)
{
    std::size_t end = out.size();
    while (end > lineStart && (out[end - 1] == u' ' || out[end - 1] == u'\r'))
        --end;
    out.resize(end);
    out += u'\n';
}

void appendBodyLine(std::u16string &out, const NoteSnapshot::Line &line, LocalDateTime &dates)
{
    const std::u16string_view text = line.text;
    std::size_t indent = 2;
    std::size_t lineStart = out.size();
    if (line.stamp) {
        out += u'[';
        appendStamp(out, *line.stamp, dates);
        out += u"] ";
        indent = out.size() - lineStart;
    }
    std::size_t segmentStart = 0;
    for (;;) {
        const std::size_t segmentEnd = text.find(softLineBreak, segmentStart);
        out.append(text.substr(segmentStart, segmentEnd - segmentStart));
        endPhysicalLine(out, lineStart);
        if (segmentEnd == std::u16string_view::npos)
            return;
        segmentStart = segmentEnd + 1;
        // A stamped line's indent goes when the segment is blank; an unstamped line keeps its two
        // spaces, so that an empty segment still continues the line.
        lineStart = out.size();
        out.append(indent, u' ');
        if (!line.stamp)
            lineStart = out.size();
    }
}

} // namespace

std::u16string MarkdownNote::text(const NoteSnapshot &snapshot)
{
    std::size_t estimate = 96;
    for (const NoteSnapshot::Line &line : snapshot.lines)
        estimate += line.text.size() + (line.stamp ? 56 : 2);
    std::u16string out;
    out.reserve(estimate);
    appendHeader(out, snapshot);
    appendLines(out, snapshot.lines);
    return out;
}

void MarkdownNote::appendHeader(std::u16string &out, const NoteSnapshot &snapshot)
{
    out += u"---\ntimer: ";
    appendDuration(out, snapshot.duration);
    out += u'\n';
    if (snapshot.heldRemaining) {
        out += u"remaining: ";
        appendSignedTime(out, *snapshot.heldRemaining);
        out += u'\n';
    }
    out += u"detail: ";
    appendDetail(out, snapshot.format);
    out += u'\n';
    if (snapshot.stampMode == StampMode::clock)
        out += u"stamps: clock\n";
    out += u"---\n\n";
}

void MarkdownNote::appendLines(std::u16string &out, const std::vector<NoteSnapshot::Line> &lines)
{
    LocalDateTime dates;
    for (const NoteSnapshot::Line &line : lines)
        appendBodyLine(out, line, dates);
}

} // namespace tavrinol
