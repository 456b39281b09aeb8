// SystemClock: the Clock that reads the system's wall clock.
#pragma once

#include "tavrinol/Clock.h"

#include <memory>

namespace tavrinol {

/// Reads std::chrono::system_clock.
class SystemClock final : public Clock {
public:
    /// The system clock's current instant.
    Instant now() const override;

    /// One shared instance, for objects that take a clock but were given none.
    static std::shared_ptr<const SystemClock> shared();
};

} // namespace tavrinol
