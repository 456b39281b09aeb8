// SystemClock: the wall clock of the system.
#include "tavrinol/SystemClock.h"

namespace tavrinol {

Instant SystemClock::now() const
{
    return std::chrono::system_clock::now();
}

std::shared_ptr<const SystemClock> SystemClock::shared()
{
    static const auto instance = std::make_shared<const SystemClock>();
    return instance;
}

} // namespace tavrinol
