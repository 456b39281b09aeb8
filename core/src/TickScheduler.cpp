// TickScheduler: the out-of-line destructors anchor the interfaces' type information in the
// library.
#include "tavrinol/TickScheduler.h"

namespace tavrinol {

TickScheduler::Handle::~Handle() = default;

TickScheduler::~TickScheduler() = default;

} // namespace tavrinol
