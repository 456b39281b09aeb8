// NoteReplay: puts a note back together from an earlier state of it and the changes made since.
#pragma once

#include "tavrinol/NoteEdit.h"
#include "tavrinol/NoteSnapshot.h"

#include <cstdint>

namespace tavrinol {

/// Starts from a note's lines as the editor holds them after loading \a base (lines whose text
/// holds a hard break are split there, as the editor splits them) and applies the edits and timer
/// and format changes recorded after it, in order. An edit that does not fit the text it meets
/// (a line or column outside it, a removal past the end, a wrong stamp count, or a resulting line
/// count or length other than the edit says) is refused and changes nothing: replaying stops at
/// the last state known to be right. Each edit costs what the lines it touches cost, not what the
/// note costs, except for moving the lines after it when it adds or removes lines.
class NoteReplay {
public:
    explicit NoteReplay(NoteSnapshot base);

    /// The number of lines and UTF-16 units (line breaks counted as one) of the note now.
    std::int64_t lineCount() const { return static_cast<std::int64_t>(m_note.lines.size()); }
    std::int64_t textLength() const { return m_textLength; }

    /// Applies \a edit; returns false, changing nothing, when it does not fit.
    bool apply(const NoteEdit &edit);
    /// Takes over the timer, format, mode and recording of \a header (its lines are ignored).
    void applyHeader(const NoteSnapshot &header);

    /// The note as replayed so far.
    const NoteSnapshot &note() const { return m_note; }
    NoteSnapshot take() { return std::move(m_note); }

private:
    NoteSnapshot m_note;
    std::int64_t m_textLength = 0;
};

} // namespace tavrinol
