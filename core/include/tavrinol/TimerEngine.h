// TimerEngine: the countdown timer of one note, with overtime, pause, restore and observation.
#pragma once

#include "tavrinol/Clock.h"
#include "tavrinol/Instant.h"
#include "tavrinol/LineStamp.h"
#include "tavrinol/Signal.h"
#include "tavrinol/TickScheduler.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tavrinol {

/// Counts down from a duration and on below zero (overtime); can be paused, resumed, reset, given a
/// new duration at any moment and restored from a saved note. The time left is always computed
/// from a deadline and the injected clock, so late or irregular ticks never make it drift.
/// Main thread only. Operations called in a phase where they do not act change nothing and notify
/// nobody. An operation that an observer calls while the engine is notifying is queued and runs as
/// soon as the current operation has sent all its notifications, so every operation sees, and
/// leaves, the engine in a consistent state.
class TimerEngine : public std::enable_shared_from_this<TimerEngine> {
public:
    enum class Phase {
        idle,     ///< not started, or reset; shows the full duration
        running,  ///< counting down, time left above zero
        paused,   ///< frozen; the time left is held
        overtime, ///< counting on past zero; time left is zero or negative
    };

    /// True for running and overtime, the phases in which the timer ticks.
    static bool isActive(Phase phase);

    /// How often `remaining` is refreshed while running or in overtime.
    static constexpr std::chrono::milliseconds tickInterval{100};

    /// How finely the time left is shown: with a resolution above tickInterval, the engine ticks
    /// only when the time left shown at that resolution changes (at the deadline plus or minus a
    /// whole number of resolutions, a millisecond late so that the shown value has moved), so a
    /// running timer whose seconds are shown wakes once a second. tickInterval, the default,
    /// ticks every tickInterval. The phase changes at the tick that finds the time left at or
    /// below zero either way, and the deadline is the same: only the refreshes are fewer.
    void setTickResolution(std::chrono::milliseconds resolution);
    std::chrono::milliseconds tickResolution() const { return resolution_; }

    /// The largest duration or held time in seconds (100,000 hours). Larger values, and infinity,
    /// are clamped to it (negative held times to its negation) so that every deadline stays
    /// representable as an Instant.
    static constexpr double maximumSeconds = 360'000'000.0;

    /// An idle engine with `duration` and `remaining` equal to \a duration, taken as it comes
    /// (not rounded, not raised to 1); only a non-finite or out-of-range value is made sound: NaN
    /// gives 1, and values beyond +/-maximumSeconds are clamped. \a scheduler provides the ticks;
    /// a null scheduler means the engine never ticks (its values change only through operations).
    static std::shared_ptr<TimerEngine> create(double duration,
                                               std::shared_ptr<TickScheduler> scheduler);
    /// As above, reading the time from \a clock (the system clock when null).
    static std::shared_ptr<TimerEngine> create(double duration, std::shared_ptr<const Clock> clock,
                                               std::shared_ptr<TickScheduler> scheduler);

    TimerEngine(const TimerEngine &) = delete;
    TimerEngine &operator=(const TimerEngine &) = delete;
    /// Drops the ticker: no tick reaches the engine afterwards.
    ~TimerEngine();

    /// The current phase; idle at first.
    Phase phase() const { return phase_; }
    /// Seconds left as of the last tick or operation; negative in overtime; equals `duration()`
    /// when idle and the held time when paused.
    double remaining() const { return remaining_; }
    /// The countdown's length in seconds; at least 1 after setDuration() and restore().
    double duration() const { return duration_; }

    /// Seconds left at this moment: absent when idle, the held time when paused, the seconds
    /// until the deadline when running or in overtime (fresher than `remaining()`).
    std::optional<double> exactRemaining() const;
    /// A countdown stamp of `exactRemaining()` taken now; absent when idle. Its time left and
    /// instant are at the precision a note file keeps (FilePrecision).
    std::optional<LineStamp> currentStamp() const;
    /// A clock stamp taken now, carrying `exactRemaining()` (absent when idle), at the precision
    /// a note file keeps.
    LineStamp currentClockStamp() const;

    /// Sets the duration to \a seconds rounded to a whole number (halves away from zero), at
    /// least 1 and at most maximumSeconds (NaN gives 1, -inf 1, +inf maximumSeconds), and moves
    /// the remaining time by the change: idle shows the new duration, paused shifts the held time,
    /// running or overtime shift the deadline and tick at once (which may switch between running
    /// and overtime). Notifies `duration`, then `remaining`, then `phase` if it changed.
    void setDuration(double seconds);
    /// In any phase: counts down from the full duration (restarting if already running).
    /// Notifies `remaining`, then `phase`.
    void start();
    /// Running or overtime only: holds the time left and stops ticking. Notifies `remaining`,
    /// then `phase`.
    void pause();
    /// Paused only: counts on from the held time, in overtime when it is zero or below.
    /// Notifies `remaining`, then `phase`.
    void resume();
    /// Idle: start(); paused: resume(); running or overtime: pause().
    void toggle();
    /// In any phase: stops, forgets the deadline and held time, and shows the unchanged duration.
    /// Notifies `phase`, then `remaining`.
    void reset();
    /// In any phase: stops and sets the duration to the larger of \a duration and 1, not rounded
    /// (NaN gives 1, values above maximumSeconds are clamped). Without \a heldRemaining the engine
    /// is idle; with it, paused holding it (also when zero or negative; clamped to
    /// +/-maximumSeconds). A NaN held time counts as absent. Notifies `duration`, `remaining`,
    /// then `phase`.
    void restore(double duration, std::optional<double> heldRemaining);

    /// Sent before every assignment of `phase`, `remaining` or `duration`.
    Signal<> objectWillChange;
    /// Sent after every assignment of `phase`, with the new value (also when unchanged).
    Signal<Phase> phaseChanged;
    /// Sent after every assignment of `remaining`, with the new value (on every tick).
    Signal<double> remainingChanged;
    /// Sent after every assignment of `duration`, with the new value.
    Signal<double> durationChanged;

private:
    TimerEngine(double duration, std::shared_ptr<const Clock> clock,
                std::shared_ptr<TickScheduler> scheduler);

    // Runs body at once, or queues it while observers are being notified (see the class comment).
    template <typename Body> void perform(Body body);
    void tick();
    void startTicker();
    double secondsUntil(Instant instant) const;
    // Each assignment sends objectWillChange, stores the value, then sends the property's signal.
    void assignPhase(Phase phase);
    void assignRemaining(double remaining);
    void assignDuration(double duration);

    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<TickScheduler> scheduler_;
    Phase phase_ = Phase::idle;
    double remaining_;
    double duration_;
    std::optional<Instant> deadline_;
    std::optional<double> heldRemaining_;
    std::unique_ptr<TickScheduler::Handle> ticker_;
    std::chrono::milliseconds resolution_ = tickInterval;
    int notifying_ = 0;
    std::deque<std::function<void()>> deferred_;
};

} // namespace tavrinol
