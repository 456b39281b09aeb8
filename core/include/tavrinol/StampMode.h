// StampMode: what new lines are stamped with.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavrinol {

enum class StampMode {
    countdown, ///< the time left on the note's countdown timer
    clock,     ///< the time of day
};

/// Every mode, in declaration order (countdown, then clock).
inline constexpr std::array<StampMode, 2> allStampModes{StampMode::countdown, StampMode::clock};

/// The mode's text value: "countdown" or "clock".
std::string_view rawValue(StampMode mode);

/// The mode named exactly (case-sensitively) by \a text, or nothing.
std::optional<StampMode> stampModeFromRawValue(std::string_view text);

} // namespace tavrinol
