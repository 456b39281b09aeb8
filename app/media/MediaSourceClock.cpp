// MediaSourceClock: a media position worked out from the last report, the rate and the time since.
#include "MediaSourceClock.h"

#include <algorithm>
#include <cmath>

namespace tavrinol {

double MediaSourceClock::clamped(double seconds) const
{
    seconds = std::max(seconds, 0.0);
    return length_ ? std::min(seconds, *length_) : seconds;
}

void MediaSourceClock::rebase(TimePoint at)
{
    // The position so far becomes the new base, so that a change of rate or of playing state
    // only acts on the time after it.
    if (position_) {
        position_ = position(at);
        reportedAt_ = at;
    }
}

void MediaSourceClock::setPosition(double seconds, TimePoint at)
{
    if (!std::isfinite(seconds)) {
        position_.reset();
        return;
    }
    position_ = clamped(seconds);
    reportedAt_ = at;
}

void MediaSourceClock::clearPosition()
{
    position_.reset();
}

void MediaSourceClock::setPlaying(bool playing, TimePoint at)
{
    rebase(at);
    playing_ = playing;
}

bool MediaSourceClock::setRate(double rate, TimePoint at)
{
    if (!std::isfinite(rate) || rate <= 0)
        return false;
    rebase(at);
    rate_ = rate;
    return true;
}

void MediaSourceClock::setLength(std::optional<double> seconds)
{
    if (seconds && (!std::isfinite(*seconds) || *seconds <= 0))
        seconds.reset();
    length_ = seconds;
    if (position_)
        position_ = clamped(*position_);
}

std::optional<double> MediaSourceClock::position(TimePoint at) const
{
    if (!position_)
        return std::nullopt;
    if (!playing_)
        return *position_;
    // A report from the future (a clock read before the report was stored) moves nothing back.
    const double elapsed = std::max(0.0, std::chrono::duration<double>(at - reportedAt_).count());
    return clamped(*position_ + rate_ * elapsed);
}

} // namespace tavrinol
