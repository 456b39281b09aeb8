// AlertPrompt: the out-of-line destructor anchors the interface's virtual table here.
#include "AlertPrompt.h"

namespace tavrinol {

AlertPrompt::~AlertPrompt() = default;

} // namespace tavrinol
