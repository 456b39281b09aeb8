// ChapterListExporter: a note's stamped lines as the "0:00 Title" chapter list that video sites
// read from a description.
#pragma once

#include "tavrinol/StampTimeline.h"

#include <cstdint>
#include <string>

namespace tavrinol {

struct ChapterListExporter {
    /// One line per timeline entry that has a title, in time order: its moment as "m:ss" below an
    /// hour and "h:mm:ss" from then on (whole seconds, cut, not rounded), a space and the title:
    /// the entry's first line (up to a soft line break) that is not blank, trimmed. The first
    /// chapter is written at 0:00, since the sites require one there; chapters before the axis's
    /// start are left out, except the last of them, which becomes that first chapter. The sites
    /// also reject chapters shorter than minimumChapterLength: a chapter that would start less
    /// than that after the chapter written before it is merged into that one (its title is left
    /// out), so the times written ascend strictly, at least that far apart. Every line ends with
    /// a line feed.
    static std::u16string text(const StampTimeline &timeline);

    /// The shortest chapter, in seconds, that video sites accept.
    static constexpr std::int64_t minimumChapterLength = 10;
};

} // namespace tavrinol
