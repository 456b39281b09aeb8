// CrashNote: the note the crash driver writes and the crash test expects back.
#pragma once

#include "tavrinol/NoteEdit.h"
#include "tavrinol/NoteSnapshot.h"

#include <chrono>
#include <variant>
#include <vector>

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

/// The crash note's first three lines with another timer and format: the full copy that the
/// edits of crashEdits() follow.
inline NoteSnapshot crashBase()
{
    NoteSnapshot base = crashNote();
    base.lines.erase(base.lines.begin() + 3, base.lines.end());
    base.duration = 60;
    base.heldRemaining.reset();
    base.format = StampFormat::clock;
    return base;
}

/// What turns crashBase() into crashNote(): a new line, the header, then the empty last line.
/// Each record is whole or missing, so a journal cut before the last one gives crashNote()
/// without its last line.
inline std::vector<std::variant<NoteEdit, NoteSnapshot>> crashEdits()
{
    const NoteSnapshot note = crashNote();
    const auto length = [](const std::vector<NoteSnapshot::Line> &lines, std::size_t count) {
        std::int64_t units = std::int64_t(count) - 1;
        for (std::size_t i = 0; i < count; ++i)
            units += std::int64_t(lines[i].text.size());
        return units;
    };
    NoteEdit added;
    added.line = 2;
    added.column = std::int64_t(note.lines[2].text.size());
    added.inserted = u"\n" + note.lines[3].text;
    added.stamps = {note.lines[2].stamp, note.lines[3].stamp};
    added.lineCount = 4;
    added.textLength = length(note.lines, 4);
    NoteEdit last;
    last.line = 3;
    last.column = std::int64_t(note.lines[3].text.size());
    last.inserted = u"\n";
    last.stamps = {note.lines[3].stamp, std::nullopt};
    last.lineCount = 5;
    last.textLength = length(note.lines, 5);
    NoteSnapshot header = note;
    header.lines.clear();
    return {added, header, last};
}

} // namespace tavrinol::testing
