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
//   recording: meeting.opus          only with a recording: its file, relative to the note's
//                                    folder or absolute; a name with a line break is left out
//   recording-segment: yyyy-MM-ddTHH:mm:ss.SSSZ HH:MM:SS.mmm
//                                    one per recorded segment, in order: the UTC instant of its
//                                    first sample and that sample's position in the audio file
//   media-file: talk.webm            only with an attached media file: relative to the note's
//                                    folder or absolute; a name with a line break is left out
//   media-track: LOCATION           one per media track the note's stamps were taken against,
//   media-title: TITLE                in table order, each followed by its title when it has one
//   media-followed: N                only when the note followed track N (from 1) when saved
//   escapes: \                       only when some line of the text is escaped (below)
//   other lines                      kept as read: another program's front matter, comments (a
//                                    line that is neither is written as a comment "# …")
//   ---
//   (one empty line)
//   one or more physical lines per note line
//
// A stamped note line begins with its stamp in brackets, then a space and the text (a line whose
// text is a task list item with more after its mark, "- [ ] ", "- [x] " or "- [X] ", keeps the mark
// in front: "- [ ] [stamp] rest", and its continuations are indented by the mark's width more):
//
//   [[-]HH:MM:SS.mmm] text                           time left on the timer
//   [[-]HH:MM:SS.mmm @ yyyy-MM-ddTHH:mm:ss.SSS] text time left, and when it was taken
//   [@ yyyy-MM-ddTHH:mm:ss.SSS] text                 time of day
//   [@ yyyy-MM-ddTHH:mm:ss.SSS [-]HH:MM:SS.mmm] text time of day, and the time left then
//   [media HH:MM:SS.mmm] text                        position in the first media track
//   [media N HH:MM:SS.mmm] text                      position in media track N (2 and up)
//   either media form with " @ yyyy-MM-ddTHH:mm:ss.SSS" before "]": and when it was taken
//   [--:--:--.---] text                              a stamp still waiting for its value
//
// Date-times are local to the user's zone, without an offset. Hours grow past two digits as
// needed. A time that is not finite, or too large for its milliseconds to survive a double, is
// written as "[-]00:00:" followed by the shortest decimal (or "inf", "nan") that reads back as the
// same number; the timer line does the same for durations past 2^53 seconds.
//
// A soft line break (U+2028) inside a note line starts a continuation line, indented to the column
// where the text began: two spaces for an unstamped line, the stamp's width plus one for a stamped
// one; an empty segment is two spaces, stamped or not. Trailing spaces (and carriage returns) of
// every physical line are dropped, and so are blank lines before the first line of text.
//
// An unstamped line that would read back as something else begins with a backslash: one whose
// text begins with two spaces (it would continue the line before it), one whose text reads as a
// stamped line ("[00:10:00.000] typed"), and a first line that is blank but has further segments
// (it would be skipped). The header then says "escapes: \", and every unstamped line whose text
// begins with a backslash is escaped too, so that it keeps it. A note that needs no escape is
// written without that line, as it always was, and in a file without it a backslash is text.
#include "tavrinol/MarkdownNote.h"

#include "tavrinol/FilePrecision.h"
#include "tavrinol/LocalDateTime.h"
#include "tavrinol/SoftLineBreak.h"

#include "DecimalDigits.h"
#include "NoteLineSyntax.h"
#include "Utf8Marks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace tavrinol {

namespace {

// Below this many seconds the clock form of a duration is exact: a whole number of seconds that
// reads back as the same double and writes again as the same text. Times have their limit in
// FilePrecision.
constexpr double durationLimit = 9007199254740992.0; // 2^53 seconds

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
    // The sign is tested on the value itself: -0.0004 keeps it, and so does the negative zero it
    // reads back as, so a stamp taken in the first half millisecond of overtime stays there.
    if (seconds < 0 || (seconds == 0 && std::signbit(seconds)))
        out += u'-';
    const double magnitude = std::fabs(seconds);
    // Tested on the milliseconds written: a time just below the limit that rounds up to it would
    // read back as the limit itself, which is written in the exact form.
    const double milliseconds = std::round(magnitude * 1000);
    if (!(milliseconds < FilePrecision::exactTimeLimitMilliseconds)) {
        appendExact(out, magnitude);
        return;
    }
    const auto ms = static_cast<std::int64_t>(milliseconds);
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

// The text between a stamp's brackets; false when that is the placeholder.
bool appendStamp(std::u16string &out, const LineStamp &stamp, LocalDateTime &dates)
{
    if (stamp.kind == StampMode::media) {
        if (!stamp.mediaPosition) {
            out += MarkdownNote::placeholderField;
            return false;
        }
        out += MarkdownNote::mediaMark;
        // The first track's stamps are written as before tracks were told apart.
        if (stamp.mediaTrack != 0) {
            decimal::append(out, std::int64_t(stamp.mediaTrack) + 1, 1);
            out += u' ';
        }
        appendSignedTime(out, *stamp.mediaPosition);
        if (stamp.wallClock) {
            out += u" @ ";
            dates.append(*stamp.wallClock, out);
        }
        return true;
    }
    if (stamp.kind == StampMode::countdown) {
        if (!stamp.remaining) {
            out += MarkdownNote::placeholderField;
            return false;
        }
        appendSignedTime(out, *stamp.remaining);
        if (stamp.wallClock) {
            out += u" @ ";
            dates.append(*stamp.wallClock, out);
        }
        return true;
    }
    if (!stamp.wallClock) {
        out += MarkdownNote::placeholderField;
        return false;
    }
    out += u"@ ";
    dates.append(*stamp.wallClock, out);
    if (stamp.remaining) {
        out += u' ';
        appendSignedTime(out, *stamp.remaining);
    }
    return true;
}

// \a text as the value of a header line reads it back: a line break would end the line, so it
// becomes a space, and the reader trims a value of its white space.
std::u16string headerValue(std::u16string_view text)
{
    std::u16string value(text);
    std::replace_if(
        value.begin(), value.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && noteLine::isWhiteSpace(value[begin]))
        ++begin;
    while (end > begin && noteLine::isWhiteSpace(value[end - 1]))
        --end;
    return value.substr(begin, end - begin);
}

// "key: value", or "key:" for an empty value (the space would be dropped as trailing).
void appendHeaderValue(std::u16string &out, std::u16string_view key, std::u16string_view text)
{
    out += key;
    out += u':';
    const std::u16string value = headerValue(text);
    if (!value.empty()) {
        out += u' ';
        out += value;
    }
    out += u'\n';
}

// A text without the spaces and carriage returns at its end, which no line of the file keeps.
std::u16string_view withoutTrailingSpaces(std::u16string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\r'))
        --end;
    return text.substr(0, end);
}

// False when \a text holds a unit the reader turns into something else or that ends a line
// there, or a surrogate without its pair, which UTF-8 cannot hold.
bool readsBackUnchanged(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x2000) {
            if (c == u'\r' || c == u'\n')
                return false;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1') {
            return false;
        }
    }
    return true;
}

// Writes the note's lines, escaping those that would not read back as they were. The escape
// costs a header line, so the lines are looked at once before the header is written, to know
// whether any of them needs one.
class BodyWriter {
public:
    // With escapes on, a line that begins with the escape is escaped too, so that it keeps it.
    explicit BodyWriter(bool escapes = false) : m_escapes(escapes) {}

    // True when, written as it is, the first physical line of an unstamped note line would not
    // read back as the start of a line with that text. \a first is its first segment without
    // trailing spaces; \a continued tells whether further segments follow.
    bool mustEscape(std::u16string_view first, bool continued) const
    {
        if (!m_started) // blank lines here are skipped, and an indent is no continuation
            return noteLine::isBlank(first) ? continued : noteLine::readsAsStamped(first);
        return first.starts_with(u"  ") || noteLine::readsAsStamped(first);
    }

    // True when some line of \a lines must be escaped. Once the text has begun, only a line that
    // begins with two spaces or a bracket can need it, so the others cost a glance, not a pass.
    bool needsEscapes(const std::vector<NoteSnapshot::Line> &lines)
    {
        const bool needs = scanForEscapes(lines);
        m_started = false;
        return needs;
    }

    // needsEscapes() of one piece of the lines, the pieces scanned in order.
    bool scanForEscapes(const std::vector<NoteSnapshot::Line> &lines)
    {
        for (const NoteSnapshot::Line &line : lines)
            if (scanLine(line.text, line.stamp.has_value()))
                return true;
        return false;
    }

    // needsEscapes() of the next line, the lines scanned in order.
    bool scanLine(std::u16string_view text, bool stamped)
    {
        if (m_started && !text.starts_with(u'[') && !text.starts_with(u"  ") &&
            !noteLine::beginsWithTaskMark(text))
            return false;
        if (stamped) {
            m_started = true;
            return false;
        }
        const std::size_t softBreak = text.find(softLineBreak);
        const std::u16string_view first = withoutTrailingSpaces(text.substr(0, softBreak));
        if (mustEscape(first, softBreak != std::u16string_view::npos))
            return true;
        m_started = m_started || !noteLine::isBlank(first);
        return false;
    }

    void append(std::u16string &out, const NoteSnapshot::Line &line)
    {
        append(out, line.text, line.stamp, false);
    }

    // Appends the physical lines of the note line \a text stamped with \a stamp. A blank line
    // before the first line of text is left out: the reader would skip it, and a line it keeps
    // only once (a carriage return alone, which is no white space) would be skipped by the next
    // save instead, so two saves would differ. Returns true when reading what was appended, after
    // the lines before it, surely gives back this line's text and whether it is stamped; false
    // also for some lines that would (the answer errs only that way). Without \a tell, the
    // answer is not worked out (false).
    bool append(std::u16string &out, std::u16string_view text,
                const std::optional<LineStamp> &stamp, bool tell)
    {
        std::size_t segmentEnd = text.find(softLineBreak);
        const std::u16string_view first = withoutTrailingSpaces(text.substr(0, segmentEnd));
        if (!m_started && !stamp && segmentEnd == std::u16string_view::npos &&
            noteLine::isBlank(first))
            return false;
        bool exact = tell && readsBackUnchanged(text);
        std::size_t indent = 2;
        std::u16string_view rest = first;
        if (stamp) {
            const std::size_t lineStart = out.size();
            if (noteLine::beginsWithTaskMark(first) && first.size() > noteLine::taskMarkLength) {
                // A task list item keeps its mark in front, so that other Markdown tools show it
                // as one: "- [ ] [stamp] rest". The line-by-line check below does not cover this
                // form, so such a save is not taken to read back unchanged.
                out += first.substr(0, noteLine::taskMarkLength);
                rest = first.substr(noteLine::taskMarkLength);
                exact = false;
            }
            out += u'[';
            // The placeholder reads back as text, so its line as an unstamped one: indent 2.
            if (appendStamp(out, *stamp, m_dates))
                indent = out.size() - lineStart + 2;
            else
                exact = false;
            out += u']';
            if (!rest.empty())
                out += u' ';
        } else if (mustEscape(first, segmentEnd != std::u16string_view::npos) ||
                   (m_escapes && first.starts_with(noteLine::escape))) {
            out += noteLine::escape;
            m_started = true;
        }
        out += rest;
        out += u'\n';
        m_started = m_started || stamp || !noteLine::isBlank(first);
        exact = exact && first.size() ==
                             (segmentEnd == std::u16string_view::npos ? text.size() : segmentEnd);

        // A further segment is indented to the column where the text began; an empty one is
        // two spaces, which read back as an empty segment of the same line, stamped or not.
        while (segmentEnd != std::u16string_view::npos) {
            const std::size_t segmentStart = segmentEnd + 1;
            segmentEnd = text.find(softLineBreak, segmentStart);
            const std::u16string_view whole = text.substr(segmentStart, segmentEnd - segmentStart);
            const std::u16string_view segment = withoutTrailingSpaces(whole);
            exact = exact && segment.size() == whole.size();
            out.append(segment.empty() ? 2 : indent, u' ');
            out += segment;
            out += u'\n';
        }
        return exact;
    }

    // Whether a line has been written that the reader takes as the note's first.
    bool started() const { return m_started; }
    void setStarted() { m_started = true; }

    // append() of a line that needs nothing but its stamp and its text, written as UTF-8 at
    // \a out (room for PieceWriter::directRoom()); null when the line may need more (see
    // PieceWriter::appendLatin1Line), before anything is written. Only once the text has begun.
    template <typename Unit, bool utf8 = false>
    char *appendDirect(char *out, std::basic_string_view<Unit> text,
                       const std::optional<LineStamp> &stamp, bool &exact)
    {
        if (!m_started)
            return nullptr;
        if (!text.empty() && (text[0] == ' ' || text[0] == '[' || (m_escapes && text[0] == '\\') ||
                              text.back() == ' ' || text.back() == '\r'))
            return nullptr;
        if (text.size() >= noteLine::taskMarkLength && text[0] == '-' && text[1] == ' ' &&
            text[2] == '[')
            return nullptr; // perhaps a task mark, which a stamp goes after
        if constexpr (sizeof(Unit) == 2) {
            // A soft break makes continuation lines, and a surrogate's encoding depends on its
            // pair: such lines take the usual way.
            // The rest is what readsBackUnchanged() looks for, in the same pass (in a local:
            // \a exact could be any byte the output may alias, and was read and written back
            // for every unit).
            bool unchanged = true;
            for (const Unit c : text) {
                if (c < 0x2000) {
                    unchanged = unchanged && c != u'\r' && c != u'\n';
                } else if (c == softLineBreak || (c >= 0xD800 && c <= 0xDFFF)) {
                    return nullptr;
                } else if (c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1') {
                    unchanged = false;
                }
            }
            exact = unchanged;
        } else if constexpr (utf8) {
            // The same, on the bytes of those units.
            const utf8marks::Marks marks = utf8marks::of(text);
            if (marks.softBreak)
                return nullptr;
            exact = !marks.lineBreak && !marks.changed;
        } else {
            // A carriage return inside the line is kept, but reads back as a line's end.
            exact = std::memchr(text.data(), '\r', text.size()) == nullptr;
        }
        if (stamp) {
            m_stampText.clear();
            exact = appendStamp(m_stampText, *stamp, m_dates) && exact;
            // Digits and signs only, but for a date's year and a number's exact form, which
            // are ASCII too; anything else takes the usual way.
            if (m_stampText.size() > 100 || std::any_of(m_stampText.begin(), m_stampText.end(),
                                                        [](char16_t c) { return c >= 0x80; }))
                return nullptr;
            *out++ = '[';
            for (const char16_t c : m_stampText)
                *out++ = static_cast<char>(c);
            *out++ = ']';
            if (!text.empty())
                *out++ = ' ';
        }
        if constexpr (utf8) {
            if (!text.empty()) // an empty text may be no memory at all
                std::memcpy(out, text.data(), text.size());
            out += text.size();
            *out++ = '\n';
            return out;
        }
        using Code = std::conditional_t<sizeof(Unit) == 1, unsigned char, char16_t>;
        const auto *at = reinterpret_cast<const Code *>(text.data());
        const Code *const end = at + text.size();
        // ASCII is copied eight bytes (or four units) at a time.
        constexpr std::uint64_t high =
            sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
        constexpr std::ptrdiff_t step = 8 / sizeof(Unit);
        while (at < end) {
            std::uint64_t word = 0;
            if (end - at >= step && (std::memcpy(&word, at, 8), (word & high) == 0)) {
                for (std::ptrdiff_t i = 0; i < step; ++i)
                    out[i] = static_cast<char>(at[i]);
                out += step;
                at += step;
                continue;
            }
            const char32_t unit = *at++;
            if (unit < 0x80) {
                *out++ = static_cast<char>(unit);
            } else if (unit < 0x800) {
                *out++ = static_cast<char>(0xC0 | (unit >> 6));
                *out++ = static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                *out++ = static_cast<char>(0xE0 | (unit >> 12));
                *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
        *out++ = '\n';
        return out;
    }

private:
    LocalDateTime m_dates;
    std::u16string m_stampText;
    bool m_escapes;
    // Whether a line has been written that the reader takes as the note's first.
    bool m_started = false;
};

} // namespace

struct MarkdownNote::PieceWriter::State {
    BodyWriter scanner;
    bool escapes = false;
    std::optional<BodyWriter> body;
    bool wroteLines = false;
    bool sawLines = false;
};

MarkdownNote::PieceWriter::PieceWriter() : m_state(std::make_unique<State>()) {}

MarkdownNote::PieceWriter::~PieceWriter() = default;

void MarkdownNote::PieceWriter::scan(const std::vector<NoteSnapshot::Line> &lines)
{
    if (!m_state->escapes)
        m_state->escapes = m_state->scanner.scanForEscapes(lines);
}

void MarkdownNote::PieceWriter::appendHeader(std::u16string &out, const NoteSnapshot &snapshot)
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
    else if (snapshot.stampMode == StampMode::media)
        out += u"stamps: media\n";
    for (const MediaTrack &track : snapshot.mediaTracks) {
        appendHeaderValue(out, noteLine::mediaTrackKey, track.location);
        if (!headerValue(track.title).empty())
            appendHeaderValue(out, noteLine::mediaTitleKey, track.title);
    }
    if (snapshot.followedTrack) {
        out += noteLine::mediaFollowedKey;
        out += u": ";
        decimal::append(out, std::int64_t(*snapshot.followedTrack) + 1, 1);
        out += u'\n';
    }
    // A name with a line break cannot be one header line: such a binding is left out rather than
    // let its rest be read as other keys or as the end of the header.
    const auto breaksLine = [](char16_t c) { return c == u'\n' || c == u'\r'; };
    if (snapshot.recording && std::none_of(snapshot.recording->file.begin(),
                                           snapshot.recording->file.end(), breaksLine)) {
        out += u"recording: ";
        out += snapshot.recording->file;
        out += u'\n';
        for (const RecordingSegment &segment : snapshot.recording->segments) {
            out += u"recording-segment: ";
            out += segment.text();
            out += u'\n';
        }
    }
    if (snapshot.mediaFile && !snapshot.mediaFile->empty() &&
        std::none_of(snapshot.mediaFile->begin(), snapshot.mediaFile->end(), breaksLine)) {
        out += u"media-file: ";
        out += *snapshot.mediaFile;
        out += u'\n';
    }
    if (m_state->escapes) {
        out += noteLine::escapesKey;
        out += u": ";
        out += noteLine::escapesValue;
        out += u'\n';
    }
    for (const std::u16string &line : snapshot.extraHeaderLines) {
        // A carriage return at the end would join the line feed when read.
        std::u16string_view kept = line;
        while (!kept.empty() && kept.back() == u'\r')
            kept.remove_suffix(1);
        // A line no header holds (the reader never keeps one) would make the whole header text
        // when read, or end it: it is kept as a comment.
        if (!noteLine::isFrontMatter(kept))
            out += u"# ";
        out += kept;
        out += u'\n';
    }
    out += u"---\n\n";
    m_state->body.emplace(m_state->escapes);
}

void MarkdownNote::PieceWriter::appendLines(std::u16string &out,
                                            const std::vector<NoteSnapshot::Line> &lines)
{
    const std::size_t start = out.size();
    for (const NoteSnapshot::Line &line : lines)
        m_state->body->append(out, line);
    m_state->wroteLines = m_state->wroteLines || out.size() != start;
    m_state->sawLines = m_state->sawLines || !lines.empty();
}

void MarkdownNote::PieceWriter::scanLine(std::u16string_view text, bool stamped)
{
    if (!m_state->escapes)
        m_state->escapes = m_state->scanner.scanLine(text, stamped);
}

bool MarkdownNote::PieceWriter::needsEscapes() const
{
    return m_state->escapes;
}

bool MarkdownNote::PieceWriter::appendLine(std::u16string &out, std::u16string_view text,
                                           const std::optional<LineStamp> &stamp)
{
    const std::size_t start = out.size();
    const bool exact = m_state->body->append(out, text, stamp, true);
    m_state->wroteLines = m_state->wroteLines || out.size() != start;
    m_state->sawLines = true;
    return exact;
}

char *MarkdownNote::PieceWriter::appendLatin1Line(char *out, std::string_view latin1,
                                                  const std::optional<LineStamp> &stamp,
                                                  bool &exact)
{
    // Past the note's first line, a line that begins with none of the units looked at here
    // changes nothing in the scan either.
    if (!m_state->escapes && !m_state->scanner.started())
        return nullptr;
    char *const end = m_state->body->appendDirect(out, latin1, stamp, exact);
    if (end) {
        m_state->wroteLines = true;
        m_state->sawLines = true;
    }
    return end;
}

void MarkdownNote::PieceWriter::continueLines()
{
    m_state->scanner.setStarted();
    m_state->body.emplace(false);
    m_state->body->setStarted();
    m_state->wroteLines = true;
    m_state->sawLines = true;
}

bool MarkdownNote::PieceWriter::hasBegunText() const
{
    return m_state->body && m_state->body->started();
}

char *MarkdownNote::PieceWriter::appendUtf16Line(char *out, std::u16string_view text,
                                                 const std::optional<LineStamp> &stamp, bool &exact)
{
    if (!m_state->escapes && !m_state->scanner.started())
        return nullptr;
    char *const end = m_state->body->appendDirect(out, text, stamp, exact);
    if (end) {
        m_state->wroteLines = true;
        m_state->sawLines = true;
    }
    return end;
}

char *MarkdownNote::PieceWriter::appendUtf8Line(char *out, std::string_view utf8,
                                                const std::optional<LineStamp> &stamp, bool &exact)
{
    if (!m_state->escapes && !m_state->scanner.started())
        return nullptr;
    char *const end = m_state->body->appendDirect<char, true>(out, utf8, stamp, exact);
    if (end) {
        m_state->wroteLines = true;
        m_state->sawLines = true;
    }
    return end;
}

void MarkdownNote::PieceWriter::finish(std::u16string &out)
{
    // A note that is all blank lines is one empty line, as the reader gives it back.
    if (!m_state->wroteLines && m_state->sawLines)
        out += u'\n';
}

std::u16string MarkdownNote::text(const NoteSnapshot &snapshot)
{
    std::size_t estimate = 96;
    for (const NoteSnapshot::Line &line : snapshot.lines)
        estimate += line.text.size() + (line.stamp ? 56 : 2);
    std::u16string out;
    out.reserve(estimate);
    PieceWriter writer;
    writer.scan(snapshot.lines);
    writer.appendHeader(out, snapshot);
    writer.appendLines(out, snapshot.lines);
    writer.finish(out);
    return out;
}

} // namespace tavrinol
