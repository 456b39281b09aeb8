// TimedExportChoice: what the export dialog asks for: the format, what the moments count from and
// where the export starts.
#pragma once

#include <tavrinol/TimedExport.h>

namespace tavrinol {

struct TimedExportChoice {
    TimedExport::Format format = TimedExport::Format::subRip;
    /// Seconds added to every moment: where the recording was when the timer started (on the
    /// timer's time base), or a correction on top of the recording's own positions.
    double offset = 0;
    /// What the moments count from: the note's timer, the position in the note's recording, or
    /// the position in the media it followed.
    TimedExport::TimeBase base = TimedExport::TimeBase::timer;

    friend bool operator==(const TimedExportChoice &, const TimedExportChoice &) = default;
};

} // namespace tavrinol
