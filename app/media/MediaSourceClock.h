// MediaSourceClock: a media position worked out from the last report, the rate and the time since.
#pragma once

#include <chrono>
#include <optional>

namespace tavrinol {

/// Holds the last position a player reported and moves it on by rate × elapsed time while
/// playing, so the position is known at any instant without asking the player. Reports are
/// checked: a position that is not finite is no position, a negative one is 0, one past a known
/// length is the length; a rate that is not finite or not positive is ignored (the last good
/// rate stays). Plain value type; time is passed in so that tests drive it.
class MediaSourceClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /// The player was at \a seconds at \a at.
    void setPosition(double seconds, TimePoint at);
    /// Forgets the position (a new track whose position is not known yet, a player gone).
    void clearPosition();
    /// Playing from \a at on (or paused there): the position so far is kept.
    void setPlaying(bool playing, TimePoint at);
    /// The rate from \a at on; returns false (and keeps the rate) when \a rate is not usable.
    bool setRate(double rate, TimePoint at);
    /// The track's length; one that is not finite or not positive is unknown.
    void setLength(std::optional<double> seconds);

    /// The position at \a at, nothing when no usable position was reported.
    std::optional<double> position(TimePoint at) const;
    std::optional<double> length() const { return length_; }
    double rate() const { return rate_; }
    bool isPlaying() const { return playing_; }

private:
    double clamped(double seconds) const;
    void rebase(TimePoint at);

    std::optional<double> position_;
    TimePoint reportedAt_{};
    std::optional<double> length_;
    double rate_ = 1.0;
    bool playing_ = false;
};

} // namespace tavrinol
