// SignedDuration: the text of a signed span of time as a person types it.
#include "tavrinol/SignedDuration.h"

#include "DecimalDigits.h"
#include "TypedTime.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrinol {

namespace {

// A million hours in seconds: parse refuses more, text cuts down to it, which also keeps the
// milliseconds well within 64 bits.
constexpr double limit = 3600.0 * 1000000;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Reads one to three fields split at colons, the last being seconds. Each step multiplies the
// total by 60: "1:02:03.5" goes 1, 62, 3723.5, and "90" alone is 90 seconds.
std::optional<double> SignedDuration::parse(std::u16string_view text)
{
    text = typedtime::trimmed(text);
    double sign = 1;
    if (!text.empty() &&
        (text.front() == u'+' || text.front() == u'-' || text.front() == u'\u2212')) {
        sign = text.front() == u'+' ? 1 : -1;
        text.remove_prefix(1);
    }
    std::vector<std::u16string_view> fields;
    std::size_t start = 0;
    // Runs one past the end so that the last field is closed too. Empty text therefore yields one
    // empty field, refused further down.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u':') {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (fields.size() > 3)
        return std::nullopt;

    double total = 0;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        std::u16string_view field = fields[f];
        const bool last = f + 1 == fields.size();
        std::u16string_view fraction;
        // Only the last field may have a fraction; a point in an earlier one fails the digit
        // check.
        if (last) {
            const std::size_t point = field.find(u'.');
            if (point != std::u16string_view::npos) {
                fraction = field.substr(point + 1);
                field = field.substr(0, point);
                if (fraction.empty() && field.empty())
                    return std::nullopt;
            }
        }
        // The first field may be as long as it likes (or empty before a fraction: ".5").
        if (f > 0 && field.size() != 2)
            return std::nullopt;
        if (f == 0 && field.empty() && fraction.empty())
            return std::nullopt;
        if (field.size() > 10)
            return std::nullopt;
        double value = 0;
        for (const char16_t c : field) {
            if (!isDigit(c))
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        if (fraction.size() > 9)
            return std::nullopt;
        double digits = 0;
        for (const char16_t c : fraction) {
            if (!isDigit(c))
                return std::nullopt;
            digits = digits * 10 + (c - u'0');
        }
        // The digit count sets the scale: "25" adds 25 / 100, and no fraction adds 0 / 1.
        value += digits / std::pow(10.0, static_cast<double>(fraction.size()));
        // The first field is exempt, so "90:00" is 5400 seconds.
        if (f > 0 && value >= 60)
            return std::nullopt;
        total = total * 60 + value;
    }
    if (total > limit)
        return std::nullopt;
    return sign * total;
}

std::u16string SignedDuration::text(double seconds)
{
    std::u16string out;
    if (!std::isfinite(seconds))
        return u"0:00";
    const std::int64_t ms = std::llround(std::min(std::fabs(seconds), limit) * 1000);
    // Tested after rounding, so -0.0004 gives no minus sign in front of a zero.
    if (seconds < 0 && ms > 0)
        out += u'-';
    typedtime::appendMinutesAndSeconds(out, ms / 1000);
    if (std::int64_t fraction = ms % 1000) {
        out += u'.';
        int digits = 3;
        // Drops trailing zeros, and ends because fraction is not zero. For 50 ms it leaves 5 with
        // 2 digits, so the place of the 5 is not lost.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        decimal::append(out, fraction, digits);
    }
    return out;
}

} // namespace tavrinol
