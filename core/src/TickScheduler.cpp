// TickScheduler: the out-of-line destructors anchor the interfaces' type information in the
// library.
#include "tavrinol/TickScheduler.h"

namespace tavrinol {

TickScheduler::Handle::~Handle() = default;

TickScheduler::~TickScheduler() = default;

std::unique_ptr<TickScheduler::Handle>
TickScheduler::scheduleAligned(std::chrono::milliseconds interval, std::chrono::milliseconds,
                               std::function<void()> tick)
{
    return scheduleRepeating(interval, std::move(tick));
}

} // namespace tavrinol
