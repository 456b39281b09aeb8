// NormalText: the one form in which text enters a note, whatever path it comes by.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// A note's text lives in the editor's text document, which starts a new block at LF, CR,
/// U+2029 and the frame marks U+FDD0 and U+FDD1. The note keeps one stamp per line, so text that
/// holds any of them is put into one form before it reaches the note, and every path (reading a
/// file, loading, pasting, dropping, appending, the command line) uses this form:
/// - a line break is LF; CR LF and a lone CR are each one line break, as the line index, the text
///   document and classic Mac text all read them;
/// - U+2029 PARAGRAPH SEPARATOR becomes the soft line break U+2028, which breaks the text on
///   screen and keeps the line (and its stamp) one, as U+2029 is inside a line of the file;
/// - U+FDD0 and U+FDD1, noncharacters that the text document takes as frame marks, become
///   U+FFFD REPLACEMENT CHARACTER: the user sees the character that will be saved.
/// Every other character is kept as it is.
struct NormalText {
    /// True when \a text is already in the normal form (so of() would return it unchanged).
    static bool isNormal(std::u16string_view text);
    /// \a text in the normal form: line breaks LF, U+2029 as U+2028, U+FDD0/U+FDD1 as U+FFFD.
    static std::u16string of(std::u16string_view text);
    /// True when every text of \a lines is in the normal form and holds no line break (so
    /// lines() would return them unchanged).
    static bool areNormal(const std::vector<NoteSnapshot::Line> &lines);
    /// \a lines as a note holds them: each text in the normal form and without line breaks. A
    /// line whose text holds line breaks becomes one line per piece; the first keeps the line's
    /// stamp, and each later piece takes it too when it holds text (an empty one gets none, as
    /// for a line an edit creates), so no text loses the time it was written at.
    static std::vector<NoteSnapshot::Line> lines(std::vector<NoteSnapshot::Line> lines);
};

} // namespace tavrinol
