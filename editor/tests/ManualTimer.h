// ManualTimer: a timer engine on the core tests' hand-driven clock and scheduler, so no editor
// test sleeps.
#pragma once

#include "ManualTime.h"

#include "tavrinol/TimerEngine.h"

#include <memory>

namespace tavrinol::testing {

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
