// NoteEnvironment: where a note session gets its time, its ticks and its beep.
#pragma once

#include "tavrinol/Clock.h"
#include "tavrinol/TickScheduler.h"

#include <functional>
#include <memory>

namespace tavrinol {

/// The outside world of a note session, injected so that tests drive time by hand and count
/// beeps instead of hearing them.
struct NoteEnvironment {
    /// The clock the timer reads.
    std::shared_ptr<const Clock> clock;
    /// The scheduler that ticks the timer.
    std::shared_ptr<TickScheduler> scheduler;
    /// Sounds the system beep.
    std::function<void()> beep;

    /// The real world: the system clock, QTimer ticks on the GUI thread, QApplication::beep().
    static NoteEnvironment system();
};

} // namespace tavrinol
