// FilePrecision: the precision a note file keeps of a stamp's time left and instant.
#include "tavrinol/FilePrecision.h"

#include <cmath>
#include <cstdint>

namespace tavrinol {

double FilePrecision::time(double seconds)
{
    const double milliseconds = std::round(std::fabs(seconds) * 1000);
    if (!(milliseconds < exactTimeLimitMilliseconds))
        return seconds;
    // The same sum, in the same order, as the reader makes of "HH:MM:SS.mmm", so the value is
    // the one reading the file gives, to the last bit.
    const auto ms = static_cast<std::int64_t>(milliseconds);
    const double value =
        (static_cast<double>(ms / 60'000 % 60) * 60 + static_cast<double>(ms / 3'600'000) * 3600) +
        static_cast<double>(ms % 60'000) / 1000;
    return std::signbit(seconds) ? -value : value;
}

Instant FilePrecision::instant(Instant instant)
{
    return std::chrono::floor<std::chrono::milliseconds>(instant);
}

} // namespace tavrinol
