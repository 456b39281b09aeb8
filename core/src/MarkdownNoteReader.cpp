// MarkdownNote reader: any text to the snapshot it holds.
//
// Reading a note file (the grammar the writer documents in MarkdownNoteWriter.cpp)
// -------------------------------------------------------------------------------
// The text is cut into physical lines at line feeds; a carriage return right before a line feed
// goes with it, a lone one stays in the text. One empty piece after the final line feed is dropped.
// The lines read are then put into the note's normal form (NormalText): a lone carriage return in
// a line ends it, and the piece after it is a line with the same stamp (none when it is empty);
// U+2029 becomes a soft line break and the frame marks U+FDD0 and U+FDD1 become U+FFFD. So the
// editor holds exactly the lines read, and the command line prints what a window saves.
//
// Header: when the first line, trimmed, is "---", a later line is "---" too, and every line
// between them is front matter (a YAML-like "key: value" whose key has no white space unless
// quoted, a list item "- …", an indented line after one of those, a comment "# …" or blank, and
// not comments alone), every line between them is a setting "key: value" (key and value trimmed,
// keys case-sensitive, later lines win):
//   timer      a time "H:M:S" (below) sets the duration; anything else keeps 3600 seconds
//   remaining  a time sets the held time; anything else leaves none
//   detail     lower-cased, cut at ":" into trimmed tokens: "h" hours, "m" minutes, a token
//              beginning with "s" seconds, exactly "s.1" tenths; other tokens are ignored
//   stamps     "clock" or "journal" in any letter case: clock mode; anything else countdown
//   recording  the audio file recorded with the note; an empty value names none
//   recording-segment  a segment of that recording (RecordingSegment::parse), appended in order;
//              one that does not parse is kept as another program's line (below). Segments
//              without a recording are dropped.
//   media-file the audio or video file the note follows, as written; an empty value names none
//   media-track  a new entry of the table of media tracks, its value the track's location
//   media-title  the title of the last media-track before it; with none before, nothing
//   media-followed  a track number (1 to 65536, no leading zero): the track the note followed
//   escapes    exactly "\": escaped lines in the body (below); anything else none
// Every other header line (another program's front matter, a comment, a blank line) is kept as
// it is, in order, for the writer to put back. A first "---" that no later line closes, or a
// block holding anything else (a paragraph, a Markdown heading on its own), is not a header: the
// text is all body, that line included, and no setting is read from it. Defaults: 3600 s, no held
// time, h:m:s, countdown, no escapes.
//
// A time is "[-]H:M:S", three parts each a floating-point number in the C locale's syntax (decimal,
// hexadecimal, "inf", "infinity", "nan"), no white space inside; its value is H*3600 + M*60 + S.
//
// Body: when the header has "escapes: \", a line beginning with a backslash is an unstamped line
// whose text is the rest of the line, whatever it holds: never a stamp, never a continuation, and
// kept even when it is empty or blank. A line beginning "[" whose text up to the first "]" is one
// of the stamp forms is a stamped line; one space after the "]" is dropped. So is a task list item
// "- [ ] ", "- [x] " or "- [X] " followed by a stamp: its text is the mark and what follows the
// stamp, and its continuations are indented by the mark's width more. A stamp's date-time is
// read as the local form, else as an ISO 8601 internet date-time with a zone. The clock form
// "[@ date time]" needs the date and keeps the time only when it parses; the countdown form
// "[time @ date]" needs the time and keeps the date only when it parses. A media stamp
// "[media N time]" or "[media N time @ date]" names its track by its number N (as media-followed
// does); without N it is the first track's. Any other line beginning
// with two or more spaces continues the line before it after a soft line break, losing as many
// leading spaces as that line's text was indented (its stamp width plus one, or 2 when the header
// named a known key, else 0). Blank lines before the first line of text are skipped. A text with
// no line at all gives one empty line.
#include "tavrinol/MarkdownNote.h"

#include "tavrinol/InternetDateTime.h"
#include "tavrinol/LocalDateTime.h"
#include "tavrinol/NormalText.h"
#include "tavrinol/SoftLineBreak.h"

#include "NoteLineSyntax.h"
#include "Utf8Marks.h"
#include "tavrinol/Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinol {

namespace {

using View = std::u16string_view;

using noteLine::isWhiteSpace;

View trimmed(View text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char16_t lowered(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equalsIgnoringCase(View text, std::u16string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowered(text[i]) != lowerWord[i])
            return false;
    }
    return true;
}

bool isDigit(char16_t c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return true;
    return hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
}

// The first line feed at or after \a from, or npos. Eight units at a time where SSE2 is there:
// the search for line ends is most of what a plain note costs, and the library's search goes one
// unit at a time.
std::size_t findLineFeed(View text, std::size_t from)
{
    const char16_t *data = text.data();
    const std::size_t size = text.size();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi16(u'\n');
    for (; at + 8 <= size; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, feed));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == u'\n')
            return at;
    }
    return View::npos;
}

// What one pass over the whole text tells before it is cut into lines: how many line feeds it
// holds, so that the lines fit in one allocation, and whether it holds any unit that the note's
// normal form changes (a carriage return, U+2029, a frame mark), so that only then do the lines
// read take NormalText's own pass. A carriage return before a line feed counts too: it is rare
// enough that telling it apart would not pay, and NormalText then finds the lines normal.
struct TextSurvey {
    std::size_t lineFeeds = 0;
    bool needsNormalForm = false;
};

bool changesInNormalForm(char16_t c)
{
    return c == u'\r' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
}

TextSurvey surveyed(View text)
{
    const char16_t *data = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
    TextSurvey survey;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi16(u'\n');
    const __m128i ret = _mm_set1_epi16(u'\r');
    const __m128i separator = _mm_set1_epi16(static_cast<short>(u'\u2029'));
    // U+FDD0 and U+FDD1 differ in the lowest bit only.
    const __m128i frameMask = _mm_set1_epi16(static_cast<short>(0xFFFE));
    const __m128i frame = _mm_set1_epi16(static_cast<short>(0xFDD0));
    __m128i changes = _mm_setzero_si128();
    while (at + 8 <= size) {
        // Eight counts of line feeds, one per lane (a match is -1, so it is subtracted), added
        // up before any of them could pass 65,535.
        __m128i feeds = _mm_setzero_si128();
        const std::size_t end = std::min(size, at + 8 * 65'535);
        for (; at + 8 <= end; at += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            feeds = _mm_sub_epi16(feeds, _mm_cmpeq_epi16(units, feed));
            const __m128i breaks =
                _mm_or_si128(_mm_cmpeq_epi16(units, ret), _mm_cmpeq_epi16(units, separator));
            changes = _mm_or_si128(
                changes,
                _mm_or_si128(breaks, _mm_cmpeq_epi16(_mm_and_si128(units, frameMask), frame)));
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), feeds);
        for (const std::uint16_t lane : lanes)
            survey.lineFeeds += lane;
    }
    survey.needsNormalForm = _mm_movemask_epi8(changes) != 0;
#endif
    for (; at < size; ++at) {
        survey.lineFeeds += data[at] == u'\n' ? 1 : 0;
        survey.needsNormalForm = survey.needsNormalForm || changesInNormalForm(data[at]);
    }
    return survey;
}

// The first line feed of the file's bytes at or after \a from, or npos.
std::size_t findLineFeed(std::string_view bytes, std::size_t from)
{
    if (from >= bytes.size()) // the bytes of an empty file may be no memory at all
        return std::string_view::npos;
    const void *feed = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
    return feed ? static_cast<std::size_t>(static_cast<const char *>(feed) - bytes.data())
                : std::string_view::npos;
}

// Cuts the pieces of a text (UTF-16, or the file's UTF-8 bytes) at line feeds, without copying.
template <typename Unit> class PieceCursor {
public:
    using Text = std::basic_string_view<Unit>;

    explicit PieceCursor(Text text) : m_text(text) {}

    std::optional<Text> next()
    {
        if (m_done)
            return std::nullopt;
        const std::size_t feed = findLineFeed(m_text, m_at);
        if (feed == Text::npos) {
            m_done = true;
            Text last = m_text.substr(m_at);
            return last.empty() ? std::nullopt : std::optional<Text>(last);
        }
        Text piece = m_text.substr(m_at, feed - m_at);
        if (!piece.empty() && piece.back() == Unit('\r'))
            piece.remove_suffix(1);
        m_at = feed + 1;
        return piece;
    }

private:
    Text m_text;
    std::size_t m_at = 0;
    bool m_done = false;
};

// A piece as UTF-16, for the rules that look at characters (the header's, the trimming of blank
// lines): UTF-16 text as it is, the file's bytes decoded into \a scratch.
View wide(View text, std::u16string &)
{
    return text;
}

View wide(std::string_view bytes, std::u16string &scratch)
{
    scratch.clear();
    Utf8Text::appendUtf16(scratch, bytes);
    return scratch;
}

// Numbers and the other values of the file; keeps one scratch buffer for number conversions and
// the instant of the last stamp read, which settles local times that occur twice.
class ValueReader {
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

public:
    // A whole text that is a floating-point number: see the grammar above.
    std::optional<double> number(View text)
    {
        if (text.empty())
            return std::nullopt;
        const bool negative = text[0] == u'-';
        if (text[0] == u'+' || text[0] == u'-')
            text.remove_prefix(1);
        const double sign = negative ? -1.0 : 1.0;
        if (equalsIgnoringCase(text, u"inf") || equalsIgnoringCase(text, u"infinity"))
            return sign * std::numeric_limits<double>::infinity();
        if (equalsIgnoringCase(text, u"nan"))
            return std::numeric_limits<double>::quiet_NaN();

        const bool hex = text.size() >= 2 && text[0] == u'0' && lowered(text[1]) == u'x';
        if (hex)
            text.remove_prefix(2);
        // Mantissa: digits with at most one point, at least one digit. Where the first non-zero
        // digit stands tells, when the conversion is out of range, whether it overflowed.
        std::size_t at = 0;
        std::int64_t digits = 0;
        std::int64_t integerDigits = 0;
        std::optional<std::int64_t> firstNonZero;
        bool seenPoint = false;
        std::uint64_t mantissa = 0; // the decimal digits as one integer, read only when 15 or fewer
        for (; at < text.size(); ++at) {
            const char16_t c = text[at];
            if (c == u'.' && !seenPoint) {
                seenPoint = true;
                continue;
            }
            if (!isDigit(c, hex))
                break;
            if (c != u'0' && !firstNonZero)
                firstNonZero = digits;
            if (!hex && digits < 16)
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - u'0');
            ++digits;
            if (!seenPoint)
                ++integerDigits;
        }
        if (digits == 0)
            return std::nullopt;
        // At most 15 decimal digits and no exponent: the mantissa and the power of ten are both
        // exact doubles, so one division rounds correctly, giving what from_chars gives.
        if (!hex && at == text.size() && digits <= 15) {
            const double exact = static_cast<double>(mantissa);
            return sign * (exact / powersOfTen[digits - integerDigits]);
        }
        std::int64_t exponent = 0;
        if (at < text.size()) {
            if (lowered(text[at]) != (hex ? u'p' : u'e'))
                return std::nullopt;
            ++at;
            bool negativeExponent = false;
            if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
                negativeExponent = text[at] == u'-';
                ++at;
            }
            const std::size_t exponentStart = at;
            for (; at < text.size() && isDigit(text[at], false); ++at)
                exponent = std::min<std::int64_t>(exponent * 10 + (text[at] - u'0'), 1'000'000'000);
            if (at == exponentStart || at != text.size())
                return std::nullopt;
            if (negativeExponent)
                exponent = -exponent;
        }

        m_scratch.assign(text.begin(), text.end());
        double value = 0;
        const auto result =
            std::from_chars(m_scratch.data(), m_scratch.data() + m_scratch.size(), value,
                            hex ? std::chars_format::hex : std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            const std::int64_t leading = integerDigits - *firstNonZero - 1;
            const std::int64_t magnitude = (hex ? 4 * leading : leading) + exponent;
            value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (result.ec != std::errc() || result.ptr != m_scratch.data() + m_scratch.size()) {
            return std::nullopt;
        }
        return sign * value;
    }

    // "[-]H:M:S" as seconds.
    std::optional<double> time(View text)
    {
        text = trimmed(text);
        double sign = 1;
        if (!text.empty() && text[0] == u'-') {
            sign = -1;
            text.remove_prefix(1);
        }
        if (const auto seconds = plainTime(text))
            return sign * *seconds;
        const std::size_t first = text.find(u':');
        if (first == View::npos)
            return std::nullopt;
        const std::size_t second = text.find(u':', first + 1);
        if (second == View::npos || text.find(u':', second + 1) != View::npos)
            return std::nullopt;
        const auto hours = number(text.substr(0, first));
        const auto minutes =
            hours ? number(text.substr(first + 1, second - first - 1)) : std::nullopt;
        const auto seconds = minutes ? number(text.substr(second + 1)) : std::nullopt;
        if (!seconds)
            return std::nullopt;
        return sign * ((*minutes * 60 + *hours * 3600) + *seconds);
    }

    // The time of nearly every stamp: three fields of decimal digits, each with at most one point
    // and 1 to 15 digits, read in one pass. Each field is its digits as one integer over a power
    // of ten, both exact doubles, so it is the value number() gives for it, and the fields are
    // added as time() adds them; any other text gives nothing and takes the general path.
    static std::optional<double> plainTime(View text)
    {
        double fields[2] = {0, 0}; // hours, minutes
        std::size_t field = 0;
        std::int64_t mantissa = 0;
        std::size_t digits = 0;
        std::size_t fractionDigits = 0;
        bool seenPoint = false;
        for (std::size_t at = 0;; ++at) {
            const char16_t c = at < text.size() ? text[at] : u':';
            if (c >= u'0' && c <= u'9') {
                if (digits == 15)
                    return std::nullopt;
                mantissa = mantissa * 10 + (c - u'0');
                ++digits;
                fractionDigits += seenPoint ? 1 : 0;
            } else if (c == u'.' && !seenPoint) {
                seenPoint = true;
            } else if (c == u':' && digits > 0) {
                // Dividing by one changes nothing, and most fields have no fraction.
                const double whole = static_cast<double>(mantissa);
                const double value =
                    fractionDigits == 0 ? whole : whole / powersOfTen[fractionDigits];
                if (at >= text.size()) {
                    if (field != 2)
                        return std::nullopt;
                    return (fields[1] * 60 + fields[0] * 3600) + value;
                }
                if (field == 2)
                    return std::nullopt;
                fields[field++] = value;
                mantissa = 0;
                digits = 0;
                fractionDigits = 0;
                seenPoint = false;
            } else {
                return std::nullopt;
            }
        }
    }

    std::optional<Instant> date(View text)
    {
        std::optional<Instant> instant = m_dates.parse(text, m_lastInstant);
        if (!instant)
            instant = InternetDateTime::parse(text);
        if (instant)
            m_lastInstant = instant;
        return instant;
    }

private:
    std::string m_scratch;
    LocalDateTime m_dates;
    std::optional<Instant> m_lastInstant;
};

StampFormat parsedDetail(View value)
{
    StampFormat format(false, false, false, false);
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(u':', start);
        if (end == View::npos)
            end = value.size();
        const View part = trimmed(value.substr(start, end - start));
        if (equalsIgnoringCase(part, u"h"))
            format.hours = true;
        else if (equalsIgnoringCase(part, u"m"))
            format.minutes = true;
        if (!part.empty() && lowered(part[0]) == u's')
            format.seconds = true;
        if (equalsIgnoringCase(part, u"s.1"))
            format.subseconds = true;
        start = end + 1;
    }
    return format;
}

// The index of the track numbered \a text in a media stamp or the `media` key: a number from 1
// to the table's largest, in decimal digits without a leading zero; nothing for anything else.
std::optional<std::uint16_t> trackNumber(View text)
{
    if (text.empty() || text.size() > 5 || text[0] == u'0')
        return std::nullopt;
    std::uint32_t number = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    if (number > maxMediaTracks)
        return std::nullopt;
    return static_cast<std::uint16_t>(number - 1);
}

// Where a stamp that starts \a piece ends: the first "]" after the "[" (npos when there is none),
// the first "@" before it (npos when there is none) and how many low surrogates stand between
// them, found in one pass as three separate searches would find them. Eight units at a time where
// SSE2 is there: this runs for every line that begins with "[".
struct StampBounds {
    std::size_t close = View::npos;
    std::size_t at = View::npos;
    std::size_t lowSurrogates = 0;
};

StampBounds stampBounds(View piece)
{
    StampBounds bounds;
    const char16_t *data = piece.data();
    const std::size_t size = piece.size();
    std::size_t i = 1;
#if defined(__SSE2__)
    const __m128i closing = _mm_set1_epi16(u']');
    const __m128i atSign = _mm_set1_epi16(u'@');
    const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xFC00));
    const __m128i lowSurrogate = _mm_set1_epi16(static_cast<short>(0xDC00));
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const auto mask = [](__m128i matches) {
            return static_cast<unsigned>(_mm_movemask_epi8(matches));
        };
        const unsigned closes = mask(_mm_cmpeq_epi16(units, closing));
        // Two bits a unit; only the units before the first "]" count.
        const unsigned before = closes == 0 ? 0xFFFFu : (closes & (0u - closes)) - 1;
        const unsigned ats = mask(_mm_cmpeq_epi16(units, atSign)) & before;
        unsigned lows =
            mask(_mm_cmpeq_epi16(_mm_and_si128(units, surrogateMask), lowSurrogate)) & before;
        if (ats != 0 && bounds.at == View::npos)
            bounds.at = i + static_cast<std::size_t>(__builtin_ctz(ats)) / 2;
        for (; lows != 0; lows &= lows - 1)
            ++bounds.lowSurrogates;
        if (closes != 0) {
            bounds.lowSurrogates /= 2;
            bounds.close = i + static_cast<std::size_t>(__builtin_ctz(closes)) / 2;
            return bounds;
        }
    }
    bounds.lowSurrogates /= 2;
#endif
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if (c == u']') {
            bounds.close = i;
            return bounds;
        }
        if (c == u'@' && bounds.at == View::npos)
            bounds.at = i;
        bounds.lowSurrogates += (c >= 0xDC00 && c <= 0xDFFF) ? 1 : 0;
    }
    return bounds;
}

// Reads the stamp at the start of \a piece. When it is one, hands \a emit the stamp, the line's
// text and its indent (the stamp's width plus one, the column where a continuation's text starts)
// and returns true. The stamp goes straight to \a emit rather than back in a record: building
// and copying such a record cost more than reading most stamps.
template <typename Emit> bool readStampedLine(View piece, ValueReader &values, Emit &&emit)
{
    if (piece.empty() || piece[0] != u'[')
        return false;
    // The stamp's width is in characters: a surrogate pair counts as one.
    const StampBounds bounds = stampBounds(piece);
    if (bounds.close == View::npos)
        return false;
    const std::size_t close = bounds.close;
    const std::size_t at = bounds.at == View::npos ? View::npos : bounds.at - 1;
    const std::size_t width = close - bounds.lowSurrogates;
    const View inner = piece.substr(1, close - 1);
    View text = piece.substr(close + 1);
    if (!text.empty() && text[0] == u' ')
        text.remove_prefix(1);
    const std::size_t indent = width + 2;

    if (inner.starts_with(MarkdownNote::mediaMark)) {
        // "[media POSITION]" or "[media POSITION @ DATE]", with the track's number before the
        // position for any track but the first ("[media 2 POSITION]"): every part must read,
        // else the line is text, every character kept.
        const std::size_t mark = MarkdownNote::mediaMark.size();
        View rest = trimmed(inner.substr(mark, at == View::npos ? View::npos : at - mark));
        std::uint16_t track = 0;
        if (const std::size_t space = rest.find(u' '); space != View::npos) {
            const auto number = trackNumber(rest.substr(0, space));
            if (!number)
                return false;
            track = *number;
            rest = trimmed(rest.substr(space + 1));
        }
        const auto position = values.time(rest);
        if (!position)
            return false;
        std::optional<Instant> wallClock;
        if (at != View::npos && !(wallClock = values.date(trimmed(inner.substr(at + 1)))))
            return false;
        emit(LineStamp::media(*position, wallClock, track), text, indent);
        return true;
    }
    if (at == View::npos) {
        const auto remaining = values.time(inner);
        if (!remaining)
            return false;
        emit(LineStamp(remaining, std::nullopt, StampMode::countdown), text, indent);
        return true;
    }
    const View before = trimmed(inner.substr(0, at));
    const View after = trimmed(inner.substr(at + 1));
    if (before.empty()) {
        if (after.empty())
            return false;
        const std::size_t space = after.find(u' ');
        const auto wallClock = values.date(after.substr(0, space));
        if (!wallClock)
            return false;
        const auto remaining =
            space == View::npos ? std::nullopt : values.time(after.substr(space + 1));
        emit(LineStamp(remaining, wallClock, StampMode::clock), text, indent);
        return true;
    }
    const auto remaining = values.time(before);
    if (!remaining)
        return false;
    emit(LineStamp(remaining, values.date(after), StampMode::countdown), text, indent);
    return true;
}

// A header line without the carriage returns at its end: no save could keep them (the last one
// would join the line feed), so they are dropped before the line is looked at.
View headerLine(View piece)
{
    while (!piece.empty() && piece.back() == u'\r')
        piece.remove_suffix(1);
    return piece;
}

bool isHeaderRule(View piece)
{
    return trimmed(headerLine(piece)) == u"---";
}

// What a line of a front-matter block is, as far as telling front matter from text goes.
enum class FrontMatterLine { blank, comment, entry, text };

// A YAML-like "key: value" (or "key:" ending the line): a key without white space, or quoted,
// then a colon followed by white space or the end of the line. The key may hold colons of its
// own ("og:image: x"). A sentence ("Some text.", "Note that it rains") is none.
bool isKeyValue(View line)
{
    if (line.empty())
        return false;
    if (line.front() == u'"' || line.front() == u'\'') {
        const std::size_t close = line.find(line.front(), 1);
        if (close == View::npos)
            return false;
        const View rest = line.substr(close + 1);
        return !rest.empty() && rest.front() == u':' &&
               (rest.size() == 1 || rest[1] == u' ' || rest[1] == u'\t');
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (c == u' ' || c == u'\t')
            return false;
        if (c == u':' && i > 0 &&
            (i + 1 == line.size() || line[i + 1] == u' ' || line[i + 1] == u'\t'))
            return true;
    }
    return false;
}

FrontMatterLine frontMatterLine(View piece, bool afterEntry)
{
    const View line = headerLine(piece);
    const View content = trimmed(line);
    if (content.empty())
        return FrontMatterLine::blank;
    if (content.front() == u'#')
        return FrontMatterLine::comment;
    // A list item, or an indented line under a key (a nested value, a block of text).
    if (content == u"-" || content.starts_with(u"- ") || content.starts_with(u"-\t"))
        return FrontMatterLine::entry;
    if (afterEntry && (line.front() == u' ' || line.front() == u'\t'))
        return FrontMatterLine::entry;
    return isKeyValue(line) ? FrontMatterLine::entry : FrontMatterLine::text;
}

// True when the block that the piece \a pieces stands after opens is a header: a later piece is
// "---", and every piece before it is front matter: a "key: value", a list item, an indented
// line under one of them, a comment or blank. Anything else (a paragraph, a heading on its own)
// makes the "---" lines thematic breaks to Markdown, and the whole file the text of the note.
template <typename Unit> bool isHeaderBlock(PieceCursor<Unit> pieces)
{
    bool entries = false;
    bool comments = false;
    std::u16string scratch;
    while (const auto raw = pieces.next()) {
        const std::optional<View> piece = wide(*raw, scratch);
        if (isHeaderRule(*piece))
            // Headings between two rules, with nothing else, are text; an empty block is a
            // header, as it always was.
            return entries || !comments;
        switch (frontMatterLine(*piece, entries)) {
        case FrontMatterLine::blank:
            break;
        case FrontMatterLine::comment:
            comments = true;
            break;
        case FrontMatterLine::entry:
            entries = true;
            break;
        case FrontMatterLine::text:
            return false;
        }
    }
    return false;
}

template <typename Unit> std::size_t leadingSpaces(std::basic_string_view<Unit> piece)
{
    std::size_t count = 0;
    while (count < piece.size() && piece[count] == Unit(' '))
        ++count;
    return count;
}

// Takes one line of the header (its carriage returns at the end dropped) into \a note: true
// when it is one of the note's own settings, false when it is kept as another program's line.
bool readSetting(View piece, NoteSnapshot &note, RecordingTimeline &recording, bool &escapes,
                 ValueReader &values)
{
    const std::size_t colon = piece.find(u':');
    const View key = trimmed(piece.substr(0, colon));
    const View value = colon == View::npos ? View() : trimmed(piece.substr(colon + 1));
    if (key == u"timer") {
        if (const auto duration = values.time(value))
            note.duration = *duration;
    } else if (key == u"remaining") {
        note.heldRemaining = values.time(value);
    } else if (key == u"detail") {
        note.format = parsedDetail(value);
    } else if (key == u"stamps") {
        const bool clock =
            equalsIgnoringCase(value, u"clock") || equalsIgnoringCase(value, u"journal");
        note.stampMode = clock                                 ? StampMode::clock
                         : equalsIgnoringCase(value, u"media") ? StampMode::media
                                                               : StampMode::countdown;
    } else if (key == u"recording") {
        recording.file = value;
    } else if (auto segment =
                   key == u"recording-segment" ? RecordingSegment::parse(value) : std::nullopt) {
        recording.segments.push_back(*segment);
    } else if (key == u"media-file") {
        note.mediaFile = value.empty() ? std::nullopt : std::optional<std::u16string>(value);
    } else if (key == noteLine::mediaTrackKey) {
        // Past the largest index a stamp can hold, a track could never be named.
        if (note.mediaTracks.size() < maxMediaTracks)
            note.mediaTracks.push_back(MediaTrack{std::u16string(value), {}});
    } else if (key == noteLine::mediaTitleKey) {
        // The title of the track named last; one before any track names nothing.
        if (!note.mediaTracks.empty())
            note.mediaTracks.back().title = value;
    } else if (auto followed =
                   key == noteLine::mediaFollowedKey ? trackNumber(value) : std::nullopt) {
        note.followedTrack = followed;
    } else if (key == noteLine::escapesKey) {
        escapes = value == noteLine::escapesValue;
    } else {
        note.extraHeaderLines.emplace_back(piece);
        return false;
    }
    return true;
}

// readStampedLine() of a piece of the file's bytes: the stamp's brackets, short, are read as
// UTF-16 in \a scratch; the text stays bytes.
template <typename Emit>
bool readStampedLine(std::string_view piece, ValueReader &values, std::u16string &scratch,
                     Emit &&emit)
{
    if (piece.empty() || piece[0] != '[')
        return false;
    // "]" is one byte and never part of another character's bytes.
    const std::size_t close = piece.find(']', 1);
    if (close == std::string_view::npos)
        return false;
    scratch.clear();
    Utf8Text::appendUtf16(scratch, piece.substr(0, close + 1));
    return readStampedLine(View(scratch), values,
                           [&](const LineStamp &stamp, View, std::size_t indent) {
                               std::string_view text = piece.substr(close + 1);
                               if (!text.empty() && text[0] == ' ')
                                   text.remove_prefix(1);
                               emit(stamp, text, indent);
                           });
}

template <typename Emit>
bool readStampedLine(View piece, ValueReader &values, std::u16string &, Emit &&emit)
{
    return readStampedLine(piece, values, std::forward<Emit>(emit));
}

bool beginsWithTaskMark(View piece)
{
    return noteLine::beginsWithTaskMark(piece);
}

bool beginsWithTaskMark(std::string_view piece)
{
    if (piece.size() < noteLine::taskMarkLength)
        return false;
    char16_t units[noteLine::taskMarkLength];
    for (std::size_t i = 0; i < noteLine::taskMarkLength; ++i)
        units[i] = static_cast<unsigned char>(piece[i]);
    return noteLine::beginsWithTaskMark(View(units, noteLine::taskMarkLength));
}

void appendSoftBreak(std::u16string &text)
{
    text += softLineBreak;
}

void appendSoftBreak(std::string &text)
{
    text += "\u2028";
}

bool changesInNormalForm(View text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return changesInNormalForm(c); });
}

bool holdsSoftBreak(View text)
{
    return text.find(softLineBreak) != View::npos;
}

bool holdsSoftBreak(std::string_view bytes)
{
    return utf8marks::of(bytes).softBreak;
}

std::u16string asUnits(View text, std::u16string &&)
{
    return std::u16string(text);
}

std::string asUnits(View text, std::string &&)
{
    return Utf8Text::fromUtf16(text);
}

// The reader itself, over the UTF-16 text of the whole-note API or straight over the file's
// UTF-8 bytes: the header first, then one line at a time, its stamp read and its continuation
// lines joined, in the note's normal form. Only a line that is continued, or needs the normal
// form, is copied; every other is handed over where it lies in the text.
template <typename Unit> class NoteCursor {
public:
    using Text = std::basic_string_view<Unit>;
    using String = std::basic_string<Unit>;

    // \a mayNeedNormalForm false promises that no line holds a unit the normal form changes.
    NoteCursor(Text text, bool mayNeedNormalForm)
        : m_pieces(text), m_mayNeedNormalForm(mayNeedNormalForm)
    {
        bool knownKey = false;
        RecordingTimeline recording;
        m_next = m_pieces.next();
        if (m_next && isHeaderRule(wide(*m_next, m_wide)) && isHeaderBlock(m_pieces)) {
            while ((m_next = m_pieces.next()) && !isHeaderRule(wide(*m_next, m_wide)))
                knownKey = readSetting(headerLine(wide(*m_next, m_wide)), m_header, recording,
                                       m_escapes, m_values) ||
                           knownKey;
            m_next = m_pieces.next(); // the first piece after the closing line, if any
        }
        if (!recording.file.empty())
            m_header.recording = std::move(recording);
        m_floor = knownKey ? 2 : 0;
    }

    // The note's settings and other header lines; no lines.
    NoteSnapshot &header() { return m_header; }
    const NoteSnapshot &header() const { return m_header; }

    // The next line of the note, false after the last: \a text stays valid until the next call.
    // A note without lines gives one empty line.
    bool next(std::optional<LineStamp> &stamp, Text &text)
    {
        if (m_queued < m_queue.size()) {
            stamp = m_queue[m_queued].stamp;
            text = m_queue[m_queued++].text;
            m_softBreak = holdsSoftBreak(text);
            return true;
        }
        while (m_next) {
            const Text piece = *m_next;
            m_next = m_pieces.next();
            if (!readLine(piece, stamp, text))
                continue;
            m_began = true;
            // Every piece after it that begins with two spaces continues it.
            bool joined = false;
            while (m_next && leadingSpaces(*m_next) >= 2) {
                joined = true;
                const std::size_t lead = leadingSpaces(*m_next);
                const std::size_t cut = std::min(std::max(m_floor, m_lastIndent), lead);
                if (text.data() != m_built.data() || text.size() != m_built.size())
                    m_built.assign(text);
                appendSoftBreak(m_built);
                m_built.append(m_next->substr(cut));
                text = m_built;
                m_next = m_pieces.next();
            }
            if constexpr (std::is_same_v<Unit, char>) {
                // One pass over the bytes tells both.
                const utf8marks::Marks marks = utf8marks::of(text);
                m_softBreak = joined || marks.softBreak;
                if (marks.lineBreak || marks.changed)
                    return normalized(stamp, text);
            } else if (m_mayNeedNormalForm && changesInNormalForm(text)) {
                return normalized(stamp, text);
            }
            return true;
        }
        if (m_began)
            return false;
        m_began = true;
        m_softBreak = false;
        stamp.reset();
        text = Text();
        return true;
    }

    // Whether the text next() gave last holds a soft line break (known for the file's bytes).
    bool softBreak() const { return m_softBreak; }

    // The text next() gave last into a string of its own, taken from the cursor where it was
    // built there.
    void take(Text text, String &into)
    {
        if (!m_built.empty() && text.data() == m_built.data()) {
            into.swap(m_built);
            m_built.clear();
        } else {
            into.assign(text);
        }
    }

private:
    // The line that \a piece begins; false for a blank line before the first, which is skipped.
    bool readLine(Text piece, std::optional<LineStamp> &stamp, Text &text)
    {
        if (m_escapes && !piece.empty() && piece.front() == Unit(noteLine::escape)) {
            stamp.reset();
            text = piece.substr(1);
            m_lastIndent = m_floor;
            return true;
        }
        if (readStampedLine(piece, m_values, m_wide,
                            [&](const LineStamp &read, Text stampedText, std::size_t indent) {
                                stamp = read;
                                text = stampedText;
                                m_lastIndent = indent;
                            }))
            return true;
        // A task list item with its stamp after the mark: the mark is the start of the text.
        if (piece.size() > noteLine::taskMarkLength &&
            piece[noteLine::taskMarkLength] == Unit('[') && beginsWithTaskMark(piece) &&
            readStampedLine(piece.substr(noteLine::taskMarkLength), m_values, m_wide,
                            [&](const LineStamp &read, Text stampedText, std::size_t indent) {
                                m_built.assign(piece.substr(0, noteLine::taskMarkLength));
                                m_built += stampedText;
                                stamp = read;
                                text = m_built;
                                m_lastIndent = indent + noteLine::taskMarkLength;
                            }))
            return true;
        // Before the first line a piece with two spaces continues nothing; a blank one is
        // skipped.
        if (!m_began && trimmed(wide(piece, m_wide)).empty())
            return false;
        stamp.reset();
        text = piece;
        m_lastIndent = m_floor;
        return true;
    }

    // Hands over the first of the lines that NormalText makes of the line read, keeping the
    // others for the next calls.
    bool normalized(std::optional<LineStamp> &stamp, Text &text)
    {
        std::vector<NoteSnapshot::Line> lines;
        std::u16string scratch;
        lines.emplace_back(std::u16string(), std::nullopt);
        lines.back().text.assign(wide(text, scratch));
        lines.back().stamp = stamp;
        m_queue.clear();
        m_queued = 0;
        for (NoteSnapshot::Line &line : NormalText::lines(std::move(lines)))
            m_queue.push_back({asUnits(line.text, String()), std::move(line.stamp)});
        return next(stamp, text);
    }

    struct Queued {
        String text;
        std::optional<LineStamp> stamp;
    };

    PieceCursor<Unit> m_pieces;
    std::optional<Text> m_next;
    NoteSnapshot m_header = NoteSnapshot::withDefaults();
    ValueReader m_values;
    bool m_escapes = false;
    bool m_mayNeedNormalForm;
    std::size_t m_floor = 0;
    std::size_t m_lastIndent = 0;
    // Whether a line has been read: blank lines before it are skipped, and a note without any
    // gives one empty line.
    bool m_began = false;
    bool m_softBreak = false;
    String m_built;
    std::u16string m_wide;
    std::vector<Queued> m_queue;
    std::size_t m_queued = 0;
};

} // namespace

bool noteLine::isFrontMatter(std::u16string_view line)
{
    return !isHeaderRule(line) && frontMatterLine(line, true) != FrontMatterLine::text;
}

bool noteLine::readsAsStamped(std::u16string_view line)
{
    if (beginsWithTaskMark(line))
        line.remove_prefix(taskMarkLength);
    if (line.empty() || line.front() != u'[')
        return false;
    // Every stamp form holds a ":" before its "]"; most bracketed text ("[x] done", a link) has
    // none and is settled here, without setting up a reader.
    const std::size_t close = line.find(u']');
    if (close == View::npos || line.substr(0, close).find(u':') == View::npos)
        return false;
    ValueReader values;
    return readStampedLine(line, values, [](const LineStamp &, View, std::size_t) {});
}

std::optional<noteLine::StampedLine> noteLine::readStamped(std::u16string_view line)
{
    ValueReader values;
    std::optional<StampedLine> result;
    const std::size_t mark =
        beginsWithTaskMark(line) && line.size() > taskMarkLength && line[taskMarkLength] == u'['
            ? taskMarkLength
            : 0;
    readStampedLine(line.substr(mark), values, [&](const LineStamp &stamp, View text, std::size_t) {
        result = StampedLine{stamp, static_cast<std::size_t>(text.data() - line.data()), mark};
    });
    return result;
}

NoteSnapshot MarkdownNote::snapshot(std::u16string_view text)
{
    const TextSurvey survey = surveyed(text);
    NoteCursor<char16_t> cursor(text, survey.needsNormalForm);
    NoteSnapshot note = std::move(cursor.header());
    std::vector<NoteSnapshot::Line> &lines = note.lines;
    lines.reserve(survey.lineFeeds + 1);
    std::optional<LineStamp> stamp;
    View lineText;
    while (cursor.next(stamp, lineText)) {
        // Filled in place: moving a new string into the record trips a false "maybe
        // uninitialized" warning of GCC 12.
        lines.emplace_back(std::u16string(), std::nullopt);
        lines.back().stamp = stamp;
        cursor.take(lineText, lines.back().text);
    }
    // Continued lines and a long header leave room reserved for lines that never came: past what
    // a growing vector would hold spare, it is given back.
    if (lines.capacity() / 2 > lines.size())
        lines.shrink_to_fit();
    return note;
}

struct MarkdownNote::LineReader::State {
    explicit State(std::string_view bytes) : cursor(bytes, true) {}
    NoteCursor<char> cursor;
};

MarkdownNote::LineReader::LineReader(std::string_view utf8) : m_state(std::make_unique<State>(utf8))
{}

MarkdownNote::LineReader::~LineReader() = default;

const NoteSnapshot &MarkdownNote::LineReader::header() const
{
    return m_state->cursor.header();
}

bool MarkdownNote::LineReader::next(std::optional<LineStamp> &stamp, std::string_view &text)
{
    return m_state->cursor.next(stamp, text);
}

bool MarkdownNote::LineReader::holdsSoftBreak() const
{
    return m_state->cursor.softBreak();
}

} // namespace tavrinol
