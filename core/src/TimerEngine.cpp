// TimerEngine: deadline-based countdown with overtime; every assignment is announced to observers.
#include "tavrinol/TimerEngine.h"

#include "tavrinol/FilePrecision.h"

#include "tavrinol/SystemClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tavrinol {

namespace {

// Seconds as a clock duration. Callers keep their values within a few times maximumSeconds; the
// clamp only makes sure that no value, however it came about, overflows the clock's tick count.
std::chrono::system_clock::duration clockDuration(double seconds)
{
    constexpr double limit = 4 * TimerEngine::maximumSeconds;
    const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -limit, limit);
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(bounded));
}

double clampToRange(double seconds)
{
    return std::clamp(seconds, -TimerEngine::maximumSeconds, TimerEngine::maximumSeconds);
}

// Counts the notifications under way, also when a slot throws.
class NotifyingScope {
public:
    explicit NotifyingScope(int &depth) : depth_(depth) { ++depth_; }
    NotifyingScope(const NotifyingScope &) = delete;
    NotifyingScope &operator=(const NotifyingScope &) = delete;
    ~NotifyingScope() { --depth_; }

private:
    int &depth_;
};

} // namespace

bool TimerEngine::isActive(Phase phase)
{
    return phase == Phase::running || phase == Phase::overtime;
}

std::shared_ptr<TimerEngine> TimerEngine::create(double duration,
                                                 std::shared_ptr<TickScheduler> scheduler)
{
    return create(duration, nullptr, std::move(scheduler));
}

std::shared_ptr<TimerEngine> TimerEngine::create(double duration,
                                                 std::shared_ptr<const Clock> clock,
                                                 std::shared_ptr<TickScheduler> scheduler)
{
    // The constructor is private so that every engine is shared: the tick holds it weakly.
    return std::shared_ptr<TimerEngine>(
        new TimerEngine(duration, std::move(clock), std::move(scheduler)));
}

TimerEngine::TimerEngine(double duration, std::shared_ptr<const Clock> clock,
                         std::shared_ptr<TickScheduler> scheduler)
    : clock_(clock ? std::move(clock) : SystemClock::shared()), scheduler_(std::move(scheduler))
{
    duration_ = std::isnan(duration) ? 1.0 : clampToRange(duration);
    remaining_ = duration_;
}

TimerEngine::~TimerEngine() = default;

std::optional<double> TimerEngine::exactRemaining() const
{
    switch (phase_) {
    case Phase::idle:
        return std::nullopt;
    case Phase::paused:
        return heldRemaining_;
    case Phase::running:
    case Phase::overtime:
        if (deadline_)
            return secondsUntil(*deadline_);
        return std::nullopt;
    }
    return std::nullopt;
}

// Stamps are taken at the precision the note file keeps, so that the gutter shows the same
// before and after a save.
std::optional<LineStamp> TimerEngine::currentStamp() const
{
    const std::optional<double> left = exactRemaining();
    if (!left)
        return std::nullopt;
    return LineStamp(FilePrecision::time(*left), FilePrecision::instant(clock_->now()),
                     StampMode::countdown);
}

LineStamp TimerEngine::currentClockStamp() const
{
    std::optional<double> left = exactRemaining();
    if (left)
        left = FilePrecision::time(*left);
    return LineStamp(left, FilePrecision::instant(clock_->now()), StampMode::clock);
}

template <typename Body> void TimerEngine::perform(Body body)
{
    if (notifying_ > 0) {
        deferred_.emplace_back(std::move(body));
        return;
    }
    // An observer may drop the last owner of the engine; stay alive until the work is done.
    const std::shared_ptr<TimerEngine> keepAlive = weak_from_this().lock();
    body();
    while (!deferred_.empty()) {
        std::function<void()> next = std::move(deferred_.front());
        deferred_.pop_front();
        next();
    }
}

// Each operation below tests the private state (deadline, held time) rather than the phase to
// decide whether it acts; outside notifications the two agree (see the invariants of the phases),
// and the private state is settled before the first notification of an operation.

void TimerEngine::setDuration(double seconds)
{
    perform([this, seconds] {
        const double rounded =
            std::isnan(seconds) ? 1.0 : std::clamp(std::round(seconds), 1.0, maximumSeconds);
        const double delta = rounded - duration_;
        if (deadline_) {
            *deadline_ += clockDuration(delta);
            assignDuration(rounded);
            tick();
        } else if (heldRemaining_) {
            *heldRemaining_ += delta;
            assignDuration(rounded);
            assignRemaining(*heldRemaining_);
        } else {
            assignDuration(rounded);
            assignRemaining(duration_);
        }
    });
}

void TimerEngine::start()
{
    perform([this] {
        deadline_ = clock_->now() + clockDuration(duration_);
        heldRemaining_.reset();
        startTicker();
        assignRemaining(duration_);
        assignPhase(Phase::running);
    });
}

void TimerEngine::pause()
{
    perform([this] {
        if (!deadline_)
            return;
        const double held = secondsUntil(*deadline_);
        heldRemaining_ = held;
        deadline_.reset();
        ticker_.reset();
        assignRemaining(held);
        assignPhase(Phase::paused);
    });
}

void TimerEngine::resume()
{
    perform([this] {
        if (!heldRemaining_)
            return;
        const double held = *heldRemaining_;
        deadline_ = clock_->now() + clockDuration(held);
        heldRemaining_.reset();
        startTicker();
        assignRemaining(held);
        assignPhase(held <= 0 ? Phase::overtime : Phase::running);
    });
}

void TimerEngine::toggle()
{
    perform([this] {
        if (deadline_)
            pause();
        else if (heldRemaining_)
            resume();
        else
            start();
    });
}

void TimerEngine::reset()
{
    perform([this] {
        ticker_.reset();
        deadline_.reset();
        heldRemaining_.reset();
        assignPhase(Phase::idle);
        assignRemaining(duration_);
    });
}

void TimerEngine::restore(double duration, std::optional<double> heldRemaining)
{
    perform([this, duration, heldRemaining] {
        ticker_.reset();
        deadline_.reset();
        const double restored =
            std::isnan(duration) ? 1.0 : std::clamp(duration, 1.0, maximumSeconds);
        if (heldRemaining && !std::isnan(*heldRemaining))
            heldRemaining_ = clampToRange(*heldRemaining);
        else
            heldRemaining_.reset();
        assignDuration(restored);
        if (heldRemaining_) {
            assignRemaining(*heldRemaining_);
            assignPhase(Phase::paused);
        } else {
            assignRemaining(duration_);
            assignPhase(Phase::idle);
        }
    });
}

void TimerEngine::tick()
{
    if (!deadline_)
        return;
    const double left = secondsUntil(*deadline_);
    assignRemaining(left);
    if (left <= 0 && phase_ == Phase::running)
        assignPhase(Phase::overtime);
    else if (left > 0 && phase_ == Phase::overtime)
        assignPhase(Phase::running);
    // A late tick, or a deadline moved by setDuration(), leaves the next one off its boundary.
    if (resolution_ > tickInterval && isActive(phase_))
        startTicker();
}

void TimerEngine::setTickResolution(std::chrono::milliseconds resolution)
{
    resolution = std::max(resolution, tickInterval);
    if (resolution == resolution_)
        return;
    resolution_ = resolution;
    if (isActive(phase_))
        startTicker();
}

void TimerEngine::startTicker()
{
    if (!scheduler_) {
        ticker_.reset();
        return;
    }
    // Weak, so that a tick delivered after the engine is gone does nothing.
    auto callback = [weak = weak_from_this()] {
        const std::shared_ptr<TimerEngine> engine = weak.lock();
        // A tick that arrives inside a notification (an observer running a nested event loop) is
        // skipped rather than queued: the next one recomputes the time left from the deadline.
        if (engine && engine->notifying_ == 0)
            engine->perform([raw = engine.get()] { raw->tick(); });
    };
    if (resolution_ <= tickInterval || !deadline_) {
        ticker_ = scheduler_->scheduleRepeating(tickInterval, std::move(callback));
        return;
    }
    // The shown value (the magnitude of the time left, cut to the resolution) moves whenever the
    // time left passes a whole number of resolutions, before the deadline and after it alike.
    const double step = std::chrono::duration<double>(resolution_).count();
    const double left = secondsUntil(*deadline_);
    double until = left - step * std::floor(left / step);
    if (!(until > 0))
        until += step;
    const auto first =
        std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(until * 1000))) +
        std::chrono::milliseconds(1);
    ticker_ = scheduler_->scheduleAligned(resolution_, first, std::move(callback));
}

double TimerEngine::secondsUntil(Instant instant) const
{
    return std::chrono::duration<double>(instant - clock_->now()).count();
}

void TimerEngine::assignPhase(Phase phase)
{
    const NotifyingScope scope(notifying_);
    objectWillChange.send();
    phase_ = phase;
    phaseChanged.send(phase);
}

void TimerEngine::assignRemaining(double remaining)
{
    const NotifyingScope scope(notifying_);
    objectWillChange.send();
    remaining_ = remaining;
    remainingChanged.send(remaining);
}

void TimerEngine::assignDuration(double duration)
{
    const NotifyingScope scope(notifying_);
    objectWillChange.send();
    duration_ = duration;
    durationChanged.send(duration);
}

} // namespace tavrinol
