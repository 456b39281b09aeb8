// ShownStamp: whether two stamps read alike wherever a control describes them.
#pragma once

#include "tavrinol/LineStamp.h"

#include <cmath>
#include <optional>

namespace tavrinol {

/// True when \a a and \a b are both absent, or equal field by field with the time left of the
/// same sign (-0.0 equals 0.0 but may be written with a minus). Controls that describe the caret
/// line's stamp compare with this to skip redoing their texts on keys that leave it alone.
inline bool readsAlike(const std::optional<LineStamp> &a, const std::optional<LineStamp> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return *a == *b &&
           (!a->remaining || std::signbit(*a->remaining) == std::signbit(*b->remaining));
}

} // namespace tavrinol
