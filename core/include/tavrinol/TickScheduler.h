// TickScheduler: starts repeating ticks on the main thread; injected so tests can fire them by
// hand.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tavrinol {

/// Runs a callback repeatedly on the main thread, also while the user interface is in a nested
/// event loop (menus, drags, modal dialogs).
class TickScheduler {
public:
    /// Owns one repeating tick. Destroying it stops the ticks: no call of the callback begins
    /// afterwards. It may be destroyed from within its own callback; the implementation keeps the
    /// callback alive until that call has returned (with a QTimer: stop() and deleteLater()).
    class Handle {
    public:
        virtual ~Handle();
    };

    virtual ~TickScheduler();

    /// Calls \a tick every \a interval, first one interval from now, until the returned handle is
    /// destroyed. Never returns null.
    virtual std::unique_ptr<Handle> scheduleRepeating(std::chrono::milliseconds interval,
                                                      std::function<void()> tick) = 0;
    /// As scheduleRepeating(), but the first call comes \a first from now. By default it comes
    /// one interval from now, for a scheduler that cannot tell the two apart.
    virtual std::unique_ptr<Handle> scheduleAligned(std::chrono::milliseconds interval,
                                                    std::chrono::milliseconds first,
                                                    std::function<void()> tick);
};

} // namespace tavrinol
