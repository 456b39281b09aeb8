// ManualTime: a clock and a tick scheduler that tests drive by hand, so no test ever sleeps.
#pragma once

#include "tavrinol/Clock.h"
#include "tavrinol/TickScheduler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tavrinol::testing {

/// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant(std::chrono::hours(24 * 365 * 55))) : now_(start)
    {}

    Instant now() const override { return now_; }

    /// Moves the clock by \a seconds (may carry a fraction, may be negative).
    void advance(double seconds)
    {
        now_ +=
            std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(seconds));
    }

private:
    Instant now_;
};

/// A scheduler whose ticks happen only when the test calls fire().
class ManualTickScheduler final : public TickScheduler {
public:
    std::unique_ptr<Handle> scheduleRepeating(std::chrono::milliseconds interval,
                                              std::function<void()> tick) override
    {
        auto entry = std::make_shared<Entry>(Entry{interval, interval, std::move(tick), true});
        entries_.push_back(entry);
        return std::make_unique<ManualHandle>(entry);
    }
    std::unique_ptr<Handle> scheduleAligned(std::chrono::milliseconds interval,
                                            std::chrono::milliseconds first,
                                            std::function<void()> tick) override
    {
        auto entry = std::make_shared<Entry>(Entry{interval, first, std::move(tick), true});
        entries_.push_back(entry);
        return std::make_unique<ManualHandle>(entry);
    }

    /// Runs one tick of every live schedule. A callback may stop or start schedules meanwhile.
    void fire()
    {
        const auto snapshot = entries_;
        for (const auto &entry : snapshot)
            if (entry->live)
                entry->tick();
    }

    /// Runs the callbacks of stopped schedules too: a tick already on its way when it was stopped.
    void fireEvenStopped()
    {
        const auto snapshot = entries_;
        for (const auto &entry : snapshot)
            entry->tick();
    }

    /// The number of schedules whose handle is still alive.
    int liveCount() const
    {
        return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                              [](const auto &entry) { return entry->live; }));
    }

    /// The interval of the most recent schedule, or zero when none was made.
    std::chrono::milliseconds lastInterval() const
    {
        return entries_.empty() ? std::chrono::milliseconds(0) : entries_.back()->interval;
    }
    /// How long after it was made the most recent schedule's first tick is due.
    std::chrono::milliseconds lastFirst() const
    {
        return entries_.empty() ? std::chrono::milliseconds(0) : entries_.back()->first;
    }

private:
    struct Entry {
        std::chrono::milliseconds interval;
        std::chrono::milliseconds first;
        std::function<void()> tick;
        bool live;
    };

    class ManualHandle final : public Handle {
    public:
        explicit ManualHandle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        ~ManualHandle() override { entry_->live = false; }

    private:
        std::shared_ptr<Entry> entry_;
    };

    // Entries stay after their handle is gone, so callbacks outlive a stop from inside a tick.
    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace tavrinol::testing
