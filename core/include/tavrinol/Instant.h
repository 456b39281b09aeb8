// Instant: a point in time with sub-second precision, as the system clock gives it.
#pragma once

#include <chrono>

namespace tavrinol {

using Instant = std::chrono::system_clock::time_point;

} // namespace tavrinol
