// NoteExporter: plain text of lines with right-aligned stamps.
#include "tavrinol/NoteExporter.h"

#include "tavrinol/SoftLineBreak.h"
#include "tavrinol/StampFormatter.h"

#include <algorithm>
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

} // namespace tavrinol
