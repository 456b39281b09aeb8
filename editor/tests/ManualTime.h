// ManualTime: a clock and tick scheduler the editor tests drive by hand, so no test sleeps.
#pragma once

#include "tavrinol/Clock.h"
#include "tavrinol/TickScheduler.h"
#include "tavrinol/TimerEngine.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tavrinol::testing {

/// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    Instant now() const override { return m_now; }

    /// Moves the clock by \a seconds.
    void advance(double seconds)
    {
        m_now +=
            std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(seconds));
    }

private:
    Instant m_now = Instant(std::chrono::hours(24 * 365 * 55));
};

/// A scheduler whose ticks happen only when the test calls fire().
class ManualTickScheduler final : public TickScheduler {
public:
    std::unique_ptr<Handle> scheduleRepeating(std::chrono::milliseconds,
                                              std::function<void()> tick) override
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(tick), true});
        m_entries.push_back(entry);
        return std::make_unique<EntryHandle>(entry);
    }

    /// Runs one tick of every live schedule.
    void fire()
    {
        const auto entries = m_entries;
        for (const auto &entry : entries)
            if (entry->live)
                entry->tick();
    }

private:
    struct Entry {
        std::function<void()> tick;
        bool live;
    };
    struct EntryHandle final : Handle {
        explicit EntryHandle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~EntryHandle() override { entry->live = false; }
        std::shared_ptr<Entry> entry;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
};

/// A timer engine on hand-driven time, with its clock and scheduler.
struct ManualTimer {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTickScheduler> scheduler = std::make_shared<ManualTickScheduler>();
    std::shared_ptr<TimerEngine> engine;

    explicit ManualTimer(double duration = 3600)
        : engine(TimerEngine::create(duration, clock, scheduler))
    {}

    /// Moves time on by \a seconds and lets the engine tick.
    void advance(double seconds)
    {
        clock->advance(seconds);
        scheduler->fire();
    }
};

} // namespace tavrinol::testing
