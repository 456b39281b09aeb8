// NoteEdit: one committed change of a note's text, with the stamps it left, as a journal keeps it.
#pragma once

#include "tavrinol/LineStamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrinol {

/// At `column` of line `line` (both counted in the text before the change, in UTF-16 units),
/// `removedLength` units holding `removedLineBreaks` hard line breaks were replaced by `inserted`.
/// The lines from `line` up to and including the last line `inserted` starts carry `stamps`, one
/// per line, after the change. `lineCount` and `textLength` describe the whole text after it, so
/// whoever applies the change can tell that it fits the text it is applied to.
struct NoteEdit {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::int64_t removedLength = 0;
    std::int64_t removedLineBreaks = 0;
    std::u16string inserted;
    std::vector<std::optional<LineStamp>> stamps;
    std::int64_t lineCount = 1;
    std::int64_t textLength = 0;

    friend bool operator==(const NoteEdit &, const NoteEdit &) = default;
};

} // namespace tavrinol
