// InternetDateTime: a strict reader of ISO 8601 internet date-times ("2024-03-05T09:15:02.250Z").
#include "tavrinol/InternetDateTime.h"

#include "CivilTime.h"
#include "DecimalDigits.h"

namespace tavrinol {

namespace {

// Reads the fixed 19-unit date and time first, then an optional fraction, then a mandatory zone,
// moving one index through the text; anything left over fails the parse. The date-time is counted
// as if it were UTC, and the zone's offset is taken off last.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<Instant> InternetDateTime::parse(std::u16string_view text)
{
    // yyyy-MM-ddTHH:mm:ss[.f+](Z|+HH:MM|-HH:MM)
    if (text.size() < 20)
        return std::nullopt;
    const std::optional<std::int64_t> local = civil::readDateTime(text);
    if (!local)
        return std::nullopt;

    std::size_t at = 19;
    std::int64_t nanoseconds = 0;
    if (text[at] == u'.') {
        ++at;
        const std::size_t digitsStart = at;
        // The first digit is worth 100,000,000 ns and each later one a tenth of that, so .25 gives
        // 250,000,000. After nine digits the scale is 0 and further digits add nothing.
        std::int64_t scale = 100'000'000;
        while (at < text.size() && isDigit(text[at])) {
            nanoseconds += (text[at] - u'0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == digitsStart)
            return std::nullopt;
    }
    if (at >= text.size())
        return std::nullopt;

    std::int64_t offset = 0;
    if (text[at] == u'Z') {
        ++at;
    } else if (text[at] == u'+' || text[at] == u'-') {
        const int offsetHours = decimal::read(text, at + 1, 2);
        const int offsetMinutes = decimal::read(text, at + 4, 2);
        if (at + 6 > text.size() || text[at + 3] != u':' || offsetHours < 0 || offsetHours > 23 ||
            offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[at] == u'-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    // 09:15+02:00 has the offset 7200 and becomes 07:15 UTC.
    return civil::instantFrom(*local - offset, nanoseconds);
}

} // namespace tavrinol
