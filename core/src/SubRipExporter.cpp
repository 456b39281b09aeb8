// SubRipExporter: a note's stamped lines as SubRip (.srt) subtitles.
#include "tavrinol/SubRipExporter.h"

#include "ExportText.h"

namespace tavrinol {

namespace {

void appendLine(std::u16string &out, std::u16string_view line)
{
    for (const char16_t c : line) {
        // A run of hyphens before ">" is written as one, so no line holds "-->" (a "--->"
        // would otherwise turn into "-->" by shortening only its last arrow).
        if (c == u'>')
            while (out.size() >= 2 && out[out.size() - 1] == u'-' && out[out.size() - 2] == u'-')
                out.pop_back();
        out += c;
    }
    out += u'\n';
}

} // namespace

std::u16string SubRipExporter::text(const StampTimeline &timeline)
{
    std::u16string out;
    std::int64_t number = 0;
    for (const StampTimeline::Cue &cue : timeline.cues()) {
        if (number > 0)
            out += u'\n';
        decimal::append(out, ++number, 1);
        out += u'\n';
        exporttext::appendCueTiming(out, cue, u',');
        out += u'\n';
        for (const std::u16string &line : cue.lines)
            appendLine(out, line);
    }
    return out;
}

} // namespace tavrinol
