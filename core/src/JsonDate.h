// JsonDate: the date form of the JSON coding, whole-second UTC date-times such as
// "2024-03-05T09:15:02Z".
#pragma once

#include "tavrinol/Instant.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavrinol {

struct JsonDate {
    /// The instant as "YYYY-MM-DDTHH:MM:SSZ" in UTC, its fraction of a second dropped (floored, so
    /// instants before 1970 keep their second).
    static std::string format(Instant instant);
    /// The instant of a text in exactly that form, a real calendar date and time of day that an
    /// Instant can hold; nothing for anything else (a fraction, another zone, lower-case letters).
    static std::optional<Instant> parse(std::string_view text);
};

} // namespace tavrinol
