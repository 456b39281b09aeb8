// Clock: where the core reads the current instant, so that tests can drive time by hand.
#pragma once

#include "tavrinol/Instant.h"

namespace tavrinol {

/// A source of the current instant. Implementations are used on the main thread.
class Clock {
public:
    virtual ~Clock();

    /// The current instant.
    virtual Instant now() const = 0;
};

} // namespace tavrinol
