// StampShift: moves the value that stamps show by a signed duration.
#include "tavrinol/StampShift.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavrinol {

namespace {

// \a instant moved by \a seconds, or nothing when the sum leaves the clock's range.
std::optional<Instant> moved(Instant instant, double seconds)
{
    using Ticks = Instant::duration;
    const double ticks =
        std::round(std::chrono::duration_cast<std::chrono::duration<double, Ticks::period>>(
                       std::chrono::duration<double>(seconds))
                       .count());
    // Doubles at this size are exact integers, so the range test cannot be fooled by rounding.
    constexpr double limit = 9.0e18;
    if (!(std::fabs(ticks) < limit))
        return std::nullopt;
    Ticks::rep sum = 0;
    if (__builtin_add_overflow(instant.time_since_epoch().count(), static_cast<Ticks::rep>(ticks),
                               &sum))
        return std::nullopt;
    return Instant(Ticks(sum));
}

} // namespace

LineStamp StampShift::shifted(const LineStamp &stamp, double seconds)
{
    LineStamp out = stamp;
    if (!std::isfinite(seconds) || seconds == 0)
        return out;
    if (stamp.kind == StampMode::media) {
        if (stamp.mediaPosition && std::isfinite(*stamp.mediaPosition))
            out.mediaPosition = *stamp.mediaPosition + seconds;
    } else if (stamp.kind == StampMode::countdown) {
        // Infinite and not-a-number times left stay as they are: no shift makes them right.
        if (stamp.remaining && std::isfinite(*stamp.remaining))
            out.remaining = *stamp.remaining + seconds;
    } else if (stamp.wallClock) {
        if (const std::optional<Instant> instant = moved(*stamp.wallClock, seconds))
            out.wallClock = instant;
    }
    return out;
}

std::int64_t StampShift::apply(LineStampTable &table, std::int64_t firstLine,
                               std::int64_t lineCount, double seconds)
{
    // The lines [firstLine, firstLine + lineCount) that lie inside the table.
    const std::int64_t begin = std::clamp<std::int64_t>(firstLine, 0, table.lineCount());
    const std::int64_t end =
        lineCount <= 0
            ? begin
            : std::clamp<std::int64_t>(firstLine + std::min(lineCount, table.lineCount()), begin,
                                       table.lineCount());
    std::int64_t changed = 0;
    for (std::int64_t line = begin; line < end; ++line) {
        const std::optional<LineStamp> stamp = table.stamp(line);
        if (!stamp)
            continue;
        LineStamp moved = shifted(*stamp, seconds);
        // Compared field by field: a time left that is not a number never equals itself.
        if (moved.remaining == stamp->remaining && moved.wallClock == stamp->wallClock)
            continue;
        table.setStamp(std::move(moved), line);
        ++changed;
    }
    return changed;
}

} // namespace tavrinol
