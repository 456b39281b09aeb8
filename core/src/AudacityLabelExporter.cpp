// AudacityLabelExporter: a note's stamped lines as an Audacity label track.
#include "tavrinol/AudacityLabelExporter.h"

#include "ExportText.h"

namespace tavrinol {

namespace {

// Writes one label per timeline entry in the order chronological() gives: start, end and title,
// separated by tabs. Start and end are the same number, so a label marks a point. appendLabel
// joins an entry's texts into one title and turns their tabs into spaces, which would otherwise
// read as field separators.
bool isBreak(char16_t c)
{
    return c == u'\u2028' || c == u'\u2029';
}

bool isBlank(std::u16string_view text)
{
    for (const char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\u00A0')
            return false;
    return true;
}

void appendLabel(std::u16string &out, const StampTimeline::Entry &entry)
{
    bool first = true;
    for (const std::u16string &text : entry.texts) {
        std::size_t start = 0;
        // Runs one step past the last unit, so the end of the text closes the final segment as a
        // break does.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !isBreak(text[i]))
                continue;
            const std::u16string_view segment = std::u16string_view(text).substr(start, i - start);
            start = i + 1;
            // Empty segments count as blank, so doubled breaks add no separator.
            if (isBlank(segment))
                continue;
            if (!first)
                out += u" / ";
            first = false;
            for (const char16_t c : segment)
                out += c == u'\t' ? u' ' : c;
        }
    }
}

} // namespace

std::u16string AudacityLabelExporter::text(const StampTimeline &timeline)
{
    std::u16string out;
    for (const StampTimeline::Entry *pointer : timeline.chronological()) {
        const StampTimeline::Entry &entry = *pointer;
        if (entry.seconds < 0)
            continue;
        exporttext::appendFixed(out, entry.seconds, 6);
        out += u'\t';
        exporttext::appendFixed(out, entry.seconds, 6);
        out += u'\t';
        appendLabel(out, entry);
        out += u'\n';
    }
    return out;
}

} // namespace tavrinol
