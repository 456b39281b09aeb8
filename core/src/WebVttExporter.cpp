// WebVttExporter: a note's stamped lines as WebVTT (.vtt) subtitles.
#include "tavrinol/WebVttExporter.h"

#include "ExportText.h"

namespace tavrinol {

namespace {

// Escapes the three characters that WebVTT cue text reserves, then ends the line. Working
// character by character keeps the ampersand of an entity just written from being escaped again.
void appendLine(std::u16string &out, std::u16string_view line)
{
    for (const char16_t c : line) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else
            out += c;
    }
    out += u'\n';
}

} // namespace

std::u16string WebVttExporter::text(const StampTimeline &timeline)
{
    std::u16string out = u"WEBVTT\n";
    for (const StampTimeline::Cue &cue : timeline.cues()) {
        // The blank line ends the header or the previous cue, as WebVTT separates blocks that way.
        out += u'\n';
        exporttext::appendCueTiming(out, cue, u'.');
        out += u'\n';
        for (const std::u16string &line : cue.lines)
            appendLine(out, line);
    }
    return out;
}

} // namespace tavrinol
