// StampMarker: how a stamp is shown and read out where people look at it: gutter, print, screen
// reader.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/StampFormat.h"

#include <QString>

namespace tavrinol {

/// A time of day and a time left look alike ("09:31:43.4", "00:59:58.6"). Where the note is
/// looked at, a time-of-day stamp is therefore drawn after an "@" ("@09:31:43.4"), the sign the
/// note file marks such stamps with; it is plain text, so it survives a monochrome print and any
/// font, and a screen reader says it as "at". Copied and exported text keeps the bare time that
/// other programs parse: only the gutter and the printed note use these texts.
struct StampMarker {
    /// The mark before a time-of-day stamp.
    static QString clockMark() { return QStringLiteral("@"); }
    /// \a stamp as shown in \a format: the formatted time, after clockMark() for a time of day.
    static QString shown(const LineStamp &stamp, StampFormat format);
    /// \a stamp in words for a screen reader: "time of day 09:31:43.4" or "00:59:58.6 left".
    static QString spoken(const LineStamp &stamp, StampFormat format);
};

} // namespace tavrinol
