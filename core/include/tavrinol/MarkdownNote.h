// MarkdownNote: the note file, a Markdown text with a settings header and one line per note line.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Writer and reader of note files. The grammar of the file is documented beside the writer
/// (MarkdownNoteWriter.cpp) and the reader (MarkdownNoteReader.cpp).
struct MarkdownNote {
    /// What a stamp without the value its kind needs is written as, between its brackets.
    static constexpr std::u16string_view placeholderField = u"--:--:--.---";

    /// The complete file text of \a snapshot: line feeds only, each line ended by one, no
    /// byte-order mark. Times carry milliseconds and instants local date-times in the user's
    /// current zone, whatever the format shows. Never fails; values that are not finite or too
    /// large for the clock form are written in a form that reads back unchanged.
    static std::u16string text(const NoteSnapshot &snapshot);

    /// The two parts of text(), for writing a large note a few lines at a time: text(snapshot)
    /// is appendHeader(snapshot) (its lines are not read) followed by appendLines(its lines),
    /// and the lines may be appended in any number of pieces.
    static void appendHeader(std::u16string &out, const NoteSnapshot &snapshot);
    static void appendLines(std::u16string &out, const std::vector<NoteSnapshot::Line> &lines);

    /// The snapshot a file text holds, from any text at all: unknown header keys are ignored,
    /// settings that do not parse keep their defaults, and lines that are not stamped lines are
    /// kept as text. Version 1 and at least one line. Linear in the length of the text.
    static NoteSnapshot snapshot(std::u16string_view text);
};

} // namespace tavrinol
