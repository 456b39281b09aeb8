// LineMarkSign: how an action item or a decision is shown and read out beside its line: gutter,
// print, screen reader.
#pragma once

#include "tavrinol/NoteActions.h"

#include <QString>

namespace tavrinol {

/// The marks in the text ("- [ ] ", "- [x] ", "**Decision:** ") are easy to miss while scrolling
/// through a long note, so the gutter and the printed note set a sign beside each marked line:
/// an empty box for an open action, a ticked box for a done one and a black diamond for a
/// decision. Three shapes, not colours, tell them apart, so they read in any palette and in a
/// monochrome print; they are text, so a printed PDF holds them too. A screen reader says the
/// kind in words. The note's text and what is copied keep only the Markdown marks.
struct LineMarkSign {
    /// The sign for \a mark; empty for none.
    static QString shown(LineMark mark);
    /// \a mark in words for a screen reader ("open action", "done action", "decision"); empty
    /// for none.
    static QString spoken(LineMark mark);
    /// Every sign there is, for measuring the room they take.
    static QString all()
    {
        return shown(LineMark::openAction) + shown(LineMark::doneAction) +
               shown(LineMark::decision);
    }
};

} // namespace tavrinol
