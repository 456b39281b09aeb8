// SignedDuration: the text of a signed span of time as a person types it ("-2:00", "+15",
// "1:02:03.5"), for shifting stamps and for where an export starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrinol {

struct SignedDuration {
    /// The seconds of \a text: an optional sign ("+", "-" or the minus sign U+2212), then
    /// seconds, minutes:seconds or hours:minutes:seconds. The first field may have any number
    /// of digits; later ones have two and stay below 60; the seconds may carry a fraction after a
    /// point. Spaces around the text are ignored. Nothing for anything else, and for spans
    /// longer than a million hours.
    static std::optional<double> parse(std::u16string_view text);

    /// \a seconds as parse() reads it back: "-2:00", "0:15", "1:02:03.5" (minutes and seconds
    /// always, hours when there are any, the fraction to the millisecond without trailing zeros).
    static std::u16string text(double seconds);
};

} // namespace tavrinol
