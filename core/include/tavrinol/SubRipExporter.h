// SubRipExporter: a note's stamped lines as SubRip (.srt) subtitles.
#pragma once

#include "tavrinol/StampTimeline.h"

#include <string>

namespace tavrinol {

struct SubRipExporter {
    /// The timeline's cues numbered from 1, each "HH:MM:SS,mmm --> HH:MM:SS,mmm" and its lines,
    /// cues separated by an empty line, line feeds only. SubRip has no escapes: the text is kept,
    /// except that a run of hyphens before ">" becomes one ("-->" is written "->"), so no text
    /// line can pass for a timing line.
    static std::u16string text(const StampTimeline &timeline);
};

} // namespace tavrinol
