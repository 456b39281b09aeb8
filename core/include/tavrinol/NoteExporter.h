// NoteExporter: lines with their stamps as plain text, for the clipboard and text exports.
#pragma once

#include "tavrinol/ByteSink.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampFormat.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

struct NoteExporter {
    /// The lines as text joined by line feeds, with no line feed after the last. Each stamped line
    /// begins with its stamp as the format shows it, right-aligned in brackets ("[ 00:24:50] "), so
    /// the text of every stamped line starts in one column; soft line breaks start output lines
    /// indented to that column (unstamped lines get no indent). A format that shows no field gives
    /// the bare texts. Nothing is trimmed; never fails.
    static std::u16string plainText(const std::vector<NoteSnapshot::Line> &lines,
                                    StampFormat format);
    /// plainText() of the note in the file's bytes \a noteFile (as MarkdownNote::LineReader
    /// reads them) in \a format, by default the note's own, as UTF-8 appended to \a out: the
    /// lines are read once, their texts left where they lie in the file.
    static void plainTextOfFile(std::string_view noteFile, std::optional<StampFormat> format,
                                ByteSink &out);
};

} // namespace tavrinol
