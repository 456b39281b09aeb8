// PlainTextNote: a plain text file read as a note, one unstamped line per line of the file.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <string_view>

namespace tavrinol {

/// Reader of plain text files (".txt"): nothing in them is taken as note syntax, so a first line
/// "---", a line that begins like a stamp or an indented line is text like any other.
struct PlainTextNote {
    /// The note of \a text: every line of the file an unstamped line, in order, its spaces kept;
    /// a carriage return before a line feed goes with it, a lone one ends a line too, and the
    /// lines are in the note's normal form (NormalText); the empty piece after a final line feed
    /// is no line. The settings are the defaults (a one-hour idle
    /// timer, h:m:s, countdown), version 1, at least one line.
    static NoteSnapshot snapshot(std::u16string_view text);
};

} // namespace tavrinol
