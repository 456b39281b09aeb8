// QtTickScheduler: the core's repeating tick, driven by a QTimer on the GUI thread.
#pragma once

#include "tavrinol/TickScheduler.h"

namespace tavrinol {

/// Schedules ticks with precise QTimers on the thread that calls scheduleRepeating (the GUI
/// thread). Qt timers keep firing inside nested event loops (menus, drags, modal dialogs).
class QtTickScheduler final : public TickScheduler {
public:
    /// Starts a Qt::PreciseTimer of \a interval that calls \a tick until the handle is destroyed.
    std::unique_ptr<Handle> scheduleRepeating(std::chrono::milliseconds interval,
                                              std::function<void()> tick) override;
    /// The same, its first tick \a first from now.
    std::unique_ptr<Handle> scheduleAligned(std::chrono::milliseconds interval,
                                            std::chrono::milliseconds first,
                                            std::function<void()> tick) override;
};

} // namespace tavrinol
