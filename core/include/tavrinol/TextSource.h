// TextSource: read access to a text held elsewhere (a string, or the editor's document).
#pragma once

#include "tavrinol/TextRange.h"

#include <cstdint>
#include <string>

namespace tavrinol {

/// Lets the bookkeeping read only the parts of a text it needs, so that a keystroke costs the same
/// whatever the length of the note. Positions are UTF-16 code units.
class TextSource {
public:
    virtual ~TextSource() = default;

    /// The length of the text in UTF-16 code units.
    virtual std::int64_t length() const = 0;
    /// The units of \a range. Callers pass only ranges within 0 ... length().
    virtual std::u16string copy(TextRange range) const = 0;
};

} // namespace tavrinol
