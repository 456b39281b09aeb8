// CrashNote: the note the crash driver writes and the crash test expects back.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <chrono>

namespace tavrinol::testing {

/// A note with every kind of line a recovery copy must keep: countdown stamps (one in overtime),
/// a clock stamp, an unstamped line, a soft line break, text outside the BMP and an empty last
/// line. Times are whole milliseconds, the precision a note file keeps.
inline NoteSnapshot crashNote()
{
    using namespace std::chrono;
    const Instant at = Instant(milliseconds(1'709'630'102'250)); // 2024-03-05T09:15:02.250Z
    return NoteSnapshot(
        1, 1500, 750.5, StampFormat::exact, StampMode::countdown,
        {
            NoteSnapshot::Line(u"first point", LineStamp(1490.25, at, StampMode::countdown)),
            NoteSnapshot::Line(u"unstamped line", std::nullopt),
            NoteSnapshot::Line(u"soft\u2028break \U0001F600",
                               LineStamp(std::nullopt, at + seconds(61), StampMode::clock)),
            NoteSnapshot::Line(u"past the end", LineStamp(-12.5, at + seconds(1620), std::nullopt)),
            NoteSnapshot::Line(u"", std::nullopt),
        });
}

} // namespace tavrinol::testing
