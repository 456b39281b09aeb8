// Text values of StampMode.
#include "tavrinol/StampMode.h"

namespace tavrinol {

std::string_view rawValue(StampMode mode)
{
    switch (mode) {
    case StampMode::clock:
        return "clock";
    case StampMode::media:
        return "media";
    // Shares the final return with any value that matches no case, so the function yields a text
    // for every input.
    case StampMode::countdown:
        break;
    }
    return "countdown";
}

// Inverts rawValue by comparing its result for each listed mode; the match is exact, so "Clock" or
// an empty text gives nothing.
std::optional<StampMode> stampModeFromRawValue(std::string_view text)
{
    for (StampMode mode : allStampModes) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

} // namespace tavrinol
