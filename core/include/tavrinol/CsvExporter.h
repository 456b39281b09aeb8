// CsvExporter: every line of a note with its stamp's times, as a spreadsheet table (RFC 4180).
#pragma once

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampTimeline.h"

#include <string>
#include <vector>

namespace tavrinol {

struct CsvExporter {
    /// The header row "Elapsed (s),Time Left (s),Time of Day,Kind,Text" and one row per line of
    /// \a lines (the lines \a timeline was built from): the line's moment on the timeline in
    /// seconds (an unstamped line takes the moment of the stamped line it belongs to), its stamp's
    /// time left in seconds, the moment it was stamped as an ISO 8601 date-time with the user's
    /// zone offset ("2024-03-05T10:15:02.250+01:00"), the stamp's kind ("countdown" or "clock")
    /// and the text, soft line breaks made line feeds (those at its end left out). Seconds carry
    /// three decimals and a point; absent values are empty fields. Fields holding a quote, comma or
    /// line break are quoted, quotes doubled; rows end with CR LF. Starts with a byte-order mark,
    /// by which spreadsheets know the text is UTF-8.
    static std::u16string text(const std::vector<NoteSnapshot::Line> &lines,
                               const StampTimeline &timeline);
};

} // namespace tavrinol
