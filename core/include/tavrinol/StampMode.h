// StampMode: what new lines are stamped with.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavrinol {

enum class StampMode {
    countdown, ///< the time left on the note's countdown timer
    clock,     ///< the time of day
    media,     ///< the position of the media the note follows
};

/// Every mode, in declaration order (countdown, clock, then media).
inline constexpr std::array<StampMode, 3> allStampModes{StampMode::countdown, StampMode::clock,
                                                        StampMode::media};

/// The mode's text value: "countdown", "clock" or "media".
std::string_view rawValue(StampMode mode);

/// The mode named exactly (case-sensitively) by \a text, or nothing.
std::optional<StampMode> stampModeFromRawValue(std::string_view text);

} // namespace tavrinol
