// NoteExporter: plain text of lines with right-aligned stamps.
#include "tavrinol/NoteExporter.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/SoftLineBreak.h"
#include "tavrinol/StampFormatter.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tavrinol {

namespace {

// Appends \a text with every soft line break turned into a line feed and \a indent spaces.
void appendSegments(std::u16string &out, std::u16string_view text, std::size_t indent)
{
    std::size_t start = 0;
    for (;;) {
        // On the last round end is npos, and the count passed to substr is clamped to what is
        // left, so the tail is appended before the return.
        const std::size_t end = text.find(softLineBreak, start);
        out.append(text.substr(start, end - start));
        if (end == std::u16string_view::npos)
            return;
        out += u'\n';
        out.append(indent, u' ');
        start = end + 1;
    }
}

} // namespace

// Works in two passes, because the padding of the first stamp depends on the widest one. The first
// pass formats the stamps and measures them, the second writes the lines.
std::u16string NoteExporter::plainText(const std::vector<NoteSnapshot::Line> &lines,
                                       StampFormat format)
{
    std::vector<std::optional<std::u16string>> stamps;
    std::size_t width = 0;
    std::size_t size = 0;
    stamps.reserve(lines.size());
    for (const NoteSnapshot::Line &line : lines) {
        size += line.text.size() + 1;
        if (format.isEmpty() || !line.stamp) {
            // Unstamped lines get an empty entry too, which keeps stamps[i] matched to lines[i].
            stamps.emplace_back();
            continue;
        }
        stamps.emplace_back(StampFormatter::string(*line.stamp, format));
        width = std::max(width, stamps.back()->size());
    }

    std::u16string out;
    out.reserve(size + lines.size() * (width + 3));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += u'\n';
        std::size_t indent = 0;
        if (const std::optional<std::u16string> &stamp = stamps[i]) {
            out += u'[';
            // Cannot go below zero, as width is the maximum over these same stamps. At width 5 a
            // stamp of four units gets one space.
            out.append(width - stamp->size(), u' ');
            out += *stamp;
            out += u"] ";
            // The bracket, the padded stamp and the closing bracket with its space take width + 3
            // units, so text after a soft break starts under the text above it.
            indent = width + 3;
        }
        appendSegments(out, lines[i].text, indent);
    }
    return out;
}

void NoteExporter::plainTextOfFile(std::string_view noteFile, std::optional<StampFormat> detail,
                                   ByteSink &out)
{
    // The stamps' column is as wide as the widest stamp, so every line is read before the first
    // is written: each keeps where its text lies (in the file, or in a copy of its own for a
    // line that was joined or put into the normal form) and its stamp's text.
    struct Row {
        const char *text;
        // A note is far smaller than 4 GiB (the file reader's limit is 256 MiB).
        std::uint32_t size;
        // Where the stamp's text starts in the stamps (none: unstamped), and its length.
        std::uint32_t stamp;
        std::uint32_t stampSize;
        // Whether the text holds a soft line break.
        bool softBreaks;
    };
    constexpr std::uint32_t unstamped = UINT32_MAX;
    MarkdownNote::LineReader reader(noteFile);
    const StampFormat format = detail.value_or(reader.header().format);
    std::vector<Row> rows;
    // Room for lines of 16 bytes on average, given by the system only where it is used.
    rows.reserve(noteFile.size() / 16 + 16);
    KeptLines kept(noteFile);
    std::string stamps;
    std::size_t width = 0;
    std::size_t size = 0;
    std::optional<LineStamp> stamp;
    std::string_view text;
    while (reader.next(stamp, text)) {
        text = kept.keep(text);
        Row row{text.data(), static_cast<std::uint32_t>(text.size()), unstamped, 0,
                reader.holdsSoftBreak()};
        if (stamp && !format.isEmpty()) {
            row.stamp = static_cast<std::uint32_t>(stamps.size());
            StampFormatter::append(stamps, *stamp, format);
            row.stampSize = static_cast<std::uint32_t>(stamps.size() - row.stamp);
            width = std::max<std::size_t>(width, row.stampSize);
        }
        size += text.size() + 1;
        rows.push_back(row);
    }

    const std::size_t indent = width + 3;
    // Room for every line as it would be without soft breaks; a soft break, which takes more
    // than its three bytes, asks for room for all that is left.
    std::size_t after = size + rows.size() * indent;
    char *at = out.room(after);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        after -= row.size + 1 + indent;
        if (i > 0)
            *at++ = '\n';
        std::size_t lineIndent = 0;
        if (row.stamp != unstamped) {
            const std::string_view shown(stamps.data() + row.stamp, row.stampSize);
            *at++ = '[';
            at = std::fill_n(at, width - shown.size(), ' ');
            at = std::copy_n(shown.data(), shown.size(), at);
            *at++ = ']';
            *at++ = ' ';
            lineIndent = indent;
        }
        // A soft line break (E2 80 A8) becomes a line feed and the indent.
        std::string_view rest(row.text, row.size);
        for (std::size_t soft;
             row.softBreaks && (soft = rest.find("\u2028")) != std::string_view::npos;) {
            at = std::copy_n(rest.data(), soft, at);
            rest.remove_prefix(soft + 3);
            out.wrote(at);
            at = out.room(1 + lineIndent + rest.size() + after);
            *at++ = '\n';
            at = std::fill_n(at, lineIndent, ' ');
        }
        at = std::copy_n(rest.data(), rest.size(), at);
    }
    out.wrote(at);
}

} // namespace tavrinol
