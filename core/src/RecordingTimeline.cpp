// RecordingTimeline: instants to file positions and back, and the header text of a segment.
#include "tavrinol/RecordingTimeline.h"

#include "tavrinol/InternetDateTime.h"

#include "CivilTime.h"
#include "DateTimeText.h"
#include "ExportText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tavrinol {

namespace {

using Seconds = std::chrono::duration<double>;

// Digits, then an optional point and digits; the value of the whole text, else nothing.
std::optional<double> parsedDecimal(std::u16string_view text)
{
    // from_chars reads only char. The filter lets through just digits and points, so the cast
    // loses nothing and signs, exponents or "inf" never reach the conversion.
    std::string ascii;
    for (const char16_t c : text) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return std::nullopt;
        ascii += static_cast<char>(c);
    }
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // The end check refuses "1.2.3", where the conversion stops at the second point.
    if (ascii.empty() || ascii.front() == '.' || result.ec != std::errc() ||
        result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// "H:MM:SS[.fff]": hours any number of digits, minutes and seconds two, below 60.
std::optional<double> parsedOffset(std::u16string_view text)
{
    const std::size_t first = text.find(u':');
    const std::size_t second =
        first == std::u16string_view::npos ? first : text.find(u':', first + 1);
    // A distance of 3 between the colons leaves two units for the minutes. In "1:02:03.5" the
    // colons are at 1 and 4, and index 7 may only be the point; the result is 3723.5.
    if (second == std::u16string_view::npos || second - first != 3 || text.size() < second + 3 ||
        (text.size() > second + 3 && text[second + 3] != u'.'))
        return std::nullopt;
    const auto hours = parsedDecimal(text.substr(0, first));
    const auto minutes = parsedDecimal(text.substr(first + 1, 2));
    const auto seconds = parsedDecimal(text.substr(second + 1));
    // parsedDecimal would accept "1.5" as hours, so a point there is refused separately.
    if (!hours || !minutes || !seconds ||
        text.substr(0, first).find(u'.') != std::u16string_view::npos || *minutes >= 60 ||
        *seconds >= 60)
        return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *seconds;
}

} // namespace

std::u16string RecordingSegment::text() const
{
    using namespace std::chrono;
    std::u16string out;
    const std::int64_t ms = floor<milliseconds>(start.time_since_epoch()).count();
    const std::int64_t seconds = civil::floorDiv(ms, 1000);
    civil::appendDateTime(out, seconds, ms - seconds * 1000);
    out += u"Z ";

    const auto offsetMs = static_cast<std::int64_t>(std::llround(std::max(offset, 0.0) * 1000));
    exporttext::appendClock(out, offsetMs, u'.');
    if (!file.empty()) {
        out += u' ';
        out += file;
    }
    return out;
}

std::optional<RecordingSegment> RecordingSegment::parse(std::u16string_view text)
{
    const std::size_t space = text.find(u' ');
    if (space == std::u16string_view::npos)
        return std::nullopt;
    const auto start = InternetDateTime::parse(text.substr(0, space));
    std::u16string_view rest = text.substr(space + 1);
    while (!rest.empty() && rest.front() == u' ')
        rest.remove_prefix(1);
    // The offset ends at the next space; what follows names the segment's own file.
    const std::size_t fileAt = rest.find(u' ');
    std::u16string_view file =
        fileAt == std::u16string_view::npos ? std::u16string_view() : rest.substr(fileAt + 1);
    while (!file.empty() && file.front() == u' ')
        file.remove_prefix(1);
    const auto offset = parsedOffset(rest.substr(0, fileAt));
    if (!start || !offset)
        return std::nullopt;
    return RecordingSegment{*start, *offset, std::u16string(file)};
}

std::optional<RecordingPlace> RecordingTimeline::place(Instant instant) const
{
    if (segments.empty() || instant < segments.front().start)
        return std::nullopt;
    const auto after = std::upper_bound(
        segments.begin(), segments.end(), instant,
        [](Instant value, const RecordingSegment &segment) { return value < segment.start; });
    const RecordingSegment &segment = *(after - 1);
    const std::u16string &in = fileOf(segment);
    double position =
        segment.offset + std::chrono::duration_cast<Seconds>(instant - segment.start).count();
    // The stretch ends where the next one of the same file begins; into another file nothing
    // says where this one's sound ends, so the position runs on.
    if (after != segments.end() && fileOf(*after) == in)
        position = std::min(position, after->offset);
    return RecordingPlace{in, position};
}

std::optional<double> RecordingTimeline::position(Instant instant) const
{
    const std::optional<RecordingPlace> at = place(instant);
    return at ? std::optional<double>(at->seconds) : std::nullopt;
}

std::optional<Instant> RecordingTimeline::instant(const std::u16string &in, double position) const
{
    if (!(position >= 0))
        return std::nullopt;
    // The last segment of the file that begins at or before the position, else its first.
    const RecordingSegment *found = nullptr;
    for (const RecordingSegment &segment : segments) {
        if (fileOf(segment) != in)
            continue;
        if (!found || segment.offset <= position)
            found = &segment;
        if (segment.offset > position)
            break;
    }
    if (!found)
        return std::nullopt;
    const auto since = std::chrono::duration_cast<Instant::duration>(
        Seconds(std::max(position - found->offset, 0.0)));
    return found->start + since;
}

std::optional<Instant> RecordingTimeline::instant(double position) const
{
    return instant(file, position);
}

} // namespace tavrinol
