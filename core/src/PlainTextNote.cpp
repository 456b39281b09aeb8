// PlainTextNote: a plain text file read as a note, one unstamped line per line of the file.
#include "tavrinol/PlainTextNote.h"

#include "tavrinol/NormalText.h"

namespace tavrinol {

NoteSnapshot PlainTextNote::snapshot(std::u16string_view text)
{
    NoteSnapshot note = NoteSnapshot::withDefaults();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u'\n', start);
        const std::size_t next = end == std::u16string_view::npos ? text.size() : end + 1;
        if (end == std::u16string_view::npos)
            end = text.size();
        else if (end > start && text[end - 1] == u'\r')
            --end;
        const std::u16string_view line = text.substr(start, end - start);
        note.lines.push_back(
            NoteSnapshot::Line(std::u16string(line.begin(), line.end()), std::nullopt));
        start = next;
    }
    if (note.lines.empty())
        note.lines.push_back(NoteSnapshot::Line(std::u16string(), std::nullopt));
    // A lone carriage return ends a line here too, U+2029 is a soft break (NormalText).
    note.lines = NormalText::lines(std::move(note.lines));
    return note;
}

} // namespace tavrinol
