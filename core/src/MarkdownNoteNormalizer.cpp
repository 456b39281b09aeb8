// MarkdownNote::normalize: a note file's bytes to the file a save writes, a line at a time.
#include "tavrinol/MarkdownNote.h"

#include "tavrinol/Utf8Text.h"

namespace tavrinol {

namespace {

void appendEncoded(ByteSink &out, std::u16string_view units)
{
    if (!units.empty())
        out.append(Utf8Text::fromUtf16(units));
}

// Writes every line of \a reader with \a writer into \a out. Most lines go straight from the
// file's bytes to the output's; the others are decoded and written as text() writes them. With
// \a scan, each of those is scanned first and the writing stops (false) at the first that needs
// an escape, which the header written before did not announce.
bool writeLines(MarkdownNote::LineReader &reader, MarkdownNote::PieceWriter &writer, ByteSink &out,
                bool scan)
{
    std::optional<LineStamp> stamp;
    std::string_view text;
    std::u16string wide;
    std::u16string units;
    while (reader.next(stamp, text)) {
        char *const at = out.room(MarkdownNote::PieceWriter::directRoom(text.size()));
        bool exact = false;
        if (char *const end = writer.appendUtf8Line(at, text, stamp, exact)) {
            out.wrote(end);
            continue;
        }
        out.wrote(at);
        wide.clear();
        Utf8Text::appendUtf16(wide, text);
        if (scan) {
            writer.scanLine(wide, stamp.has_value());
            if (writer.needsEscapes())
                return false;
        }
        units.clear();
        writer.appendLine(units, wide, stamp);
        appendEncoded(out, units);
    }
    units.clear();
    writer.finish(units);
    appendEncoded(out, units);
    return true;
}

} // namespace

void MarkdownNote::normalize(std::string_view utf8, ByteSink &out)
{
    {
        // Nearly every note needs no escape: it is written in one pass, as if it needed none.
        LineReader reader(utf8);
        PieceWriter writer;
        std::u16string header;
        writer.appendHeader(header, reader.header());
        appendEncoded(out, header);
        if (writeLines(reader, writer, out, true))
            return;
    }
    // One line needs an escape: the header says so, so every line is scanned before it.
    out.clear();
    PieceWriter writer;
    {
        LineReader scanned(utf8);
        std::optional<LineStamp> stamp;
        std::string_view text;
        std::u16string wide;
        while (scanned.next(stamp, text) && !writer.needsEscapes()) {
            wide.clear();
            Utf8Text::appendUtf16(wide, text);
            writer.scanLine(wide, stamp.has_value());
        }
    }
    LineReader reader(utf8);
    std::u16string header;
    writer.appendHeader(header, reader.header());
    appendEncoded(out, header);
    writeLines(reader, writer, out, false);
}

} // namespace tavrinol
