// AudacityLabelExporter: a note's stamped lines as an Audacity label track (tab-separated text).
#pragma once

#include "tavrinol/StampTimeline.h"

#include <string>

namespace tavrinol {

struct AudacityLabelExporter {
    /// One point label per timeline entry at or after the axis's start, in time order:
    /// "start<TAB>end<TAB>label" with start and end the entry's moment in seconds (six decimals, a
    /// point), the label the entry's non-blank text lines (soft line breaks included) joined by
    /// " / ", tabs made spaces. Every line ends with a line feed.
    static std::u16string text(const StampTimeline &timeline);
};

} // namespace tavrinol
