// SubRipExporter: a note's stamped lines as SubRip (.srt) subtitles.
#pragma once

#include "tavrinol/ByteSink.h"
#include "tavrinol/StampTimeline.h"

#include <string>
#include <string_view>

namespace tavrinol {

struct SubRipExporter {
    /// The timeline's cues numbered from 1, each "HH:MM:SS,mmm --> HH:MM:SS,mmm" and its lines,
    /// cues separated by an empty line, line feeds only. SubRip has no escapes: the text is kept,
    /// except that a run of hyphens before ">" becomes one ("-->" is written "->"), so no text
    /// line can pass for a timing line.
    static std::u16string text(const StampTimeline &timeline);
    /// text() of the timeline of the note in the file's bytes \a noteFile (as
    /// MarkdownNote::LineReader reads them) on the note's own time base, moved by \a offset
    /// seconds, as UTF-8 appended to \a out: the lines are read once, and their texts go from
    /// where they lie in the file into the output.
    static void fileOfNote(std::string_view noteFile, double offset, ByteSink &out);
};

} // namespace tavrinol
