// TimedExportChoice: what the export dialog asks for: the format and where the export starts.
#pragma once

#include <tavrinol/TimedExport.h>

namespace tavrinol {

struct TimedExportChoice {
    TimedExport::Format format = TimedExport::Format::subRip;
    /// Seconds added to every moment: where the recording was when the timer started.
    double offset = 0;

    friend bool operator==(const TimedExportChoice &, const TimedExportChoice &) = default;
};

} // namespace tavrinol
