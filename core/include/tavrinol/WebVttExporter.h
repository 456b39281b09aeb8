// WebVttExporter: a note's stamped lines as WebVTT (.vtt) subtitles.
#pragma once

#include "tavrinol/StampTimeline.h"

#include <string>

namespace tavrinol {

struct WebVttExporter {
    /// "WEBVTT", then the timeline's cues, each "HH:MM:SS.mmm --> HH:MM:SS.mmm" and its lines,
    /// every block after an empty line, line feeds only. "&", "<" and ">" in the text are written
    /// as character references, so the text can hold neither markup nor "-->".
    static std::u16string text(const StampTimeline &timeline);
};

} // namespace tavrinol
