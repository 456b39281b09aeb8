// InternetDateTime: reading ISO 8601 internet date-times with a zone designator.
#pragma once

#include "tavrinol/Instant.h"

#include <optional>
#include <string_view>

namespace tavrinol {

struct InternetDateTime {
    /// The instant of "yyyy-MM-ddTHH:mm:ss" with an optional fraction (a point and one or more
    /// digits; digits past nanoseconds are ignored) and the designator "Z" or "+HH:MM" / "-HH:MM".
    /// Nothing for any other text, an impossible date or time, or an instant an Instant cannot
    /// hold.
    static std::optional<Instant> parse(std::u16string_view text);
};

} // namespace tavrinol
