// DocumentPrompts: the questions and messages the document layer puts to the user.
#include "DocumentPrompts.h"

namespace tavrinol {

DocumentPrompts::~DocumentPrompts() = default;

} // namespace tavrinol
