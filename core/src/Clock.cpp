// Clock: the out-of-line destructor anchors the interface's type information in the library.
#include "tavrinol/Clock.h"

namespace tavrinol {

Clock::~Clock() = default;

} // namespace tavrinol
