// InternetDateTime: a strict reader of ISO 8601 internet date-times ("2024-03-05T09:15:02.250Z").
#include "tavrinol/InternetDateTime.h"

#include "CivilTime.h"
#include "DecimalDigits.h"

namespace tavrinol {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<Instant> InternetDateTime::parse(std::u16string_view text)
{
    // yyyy-MM-ddTHH:mm:ss[.f+](Z|+HH:MM|-HH:MM)
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = decimal::read(text, 0, 4);
    const int month = decimal::read(text, 5, 2);
    const int day = decimal::read(text, 8, 2);
    const int hour = decimal::read(text, 11, 2);
    const int minute = decimal::read(text, 14, 2);
    const int second = decimal::read(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (static_cast<unsigned>(day) > civil::daysInMonth(year, static_cast<unsigned>(month)))
        return std::nullopt;

    std::size_t at = 19;
    std::int64_t nanoseconds = 0;
    if (text[at] == u'.') {
        ++at;
        const std::size_t digitsStart = at;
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

    const std::int64_t local =
        civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) *
            86400 +
        hour * 3600 + minute * 60 + second;
    return civil::instantFrom(local - offset, nanoseconds);
}

} // namespace tavrinol
