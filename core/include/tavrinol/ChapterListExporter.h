// ChapterListExporter: a note's stamped lines as the "0:00 Title" chapter list that video sites
// read from a description.
#pragma once

#include "tavrinol/StampTimeline.h"

#include <string>

namespace tavrinol {

struct ChapterListExporter {
    /// One line per timeline entry that has a title, in time order: its moment as "m:ss" below an
    /// hour and "h:mm:ss" from then on (whole seconds, cut, not rounded), a space and the title:
    /// the entry's first line (up to a soft line break) that is not blank, trimmed. The first
    /// chapter is written at 0:00, since the sites require one there; chapters before the axis's
    /// start are left out, except the last of them, which becomes that first chapter. Every line
    /// ends with a line feed.
    static std::u16string text(const StampTimeline &timeline);
};

} // namespace tavrinol
