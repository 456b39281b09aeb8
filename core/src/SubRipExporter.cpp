// SubRipExporter: a note's stamped lines as SubRip (.srt) subtitles.
#include "tavrinol/SubRipExporter.h"

#include "tavrinol/MarkdownNote.h"

#include "ExportText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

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

// The segments of a line's UTF-8 text between soft line breaks (U+2028, U+2029) that are not
// blank (spaces, tabs and U+00A0 only), handed to \a emit: the cue lines it makes.
// Without \a softBreaks the text is known to hold none.
template <typename Emit> void forEachCueLine(std::string_view text, bool softBreaks, Emit &&emit)
{
    const auto isBlank = [](std::string_view segment) {
        for (std::size_t i = 0; i < segment.size(); ++i) {
            if (segment[i] == ' ' || segment[i] == '\t')
                continue;
            if (segment.substr(i, 2) == "\u00A0") {
                ++i;
                continue;
            }
            return false;
        }
        return true;
    };
    if (!softBreaks) {
        if (!isBlank(text))
            emit(text);
        return;
    }
    for (;;) {
        std::size_t soft = text.find("\xE2\x80");
        while (soft != std::string_view::npos &&
               !(soft + 2 < text.size() && (text[soft + 2] == '\xA8' || text[soft + 2] == '\xA9')))
            soft = text.find("\xE2\x80", soft + 1);
        const std::string_view segment = text.substr(0, soft);
        if (!isBlank(segment))
            emit(segment);
        if (soft == std::string_view::npos)
            return;
        text.remove_prefix(soft + 3);
    }
}

// exporttext::appendClock() into bytes.
char *writeClock(char *at, std::int64_t ms, char separator)
{
    const auto field = [&](std::int64_t value, int width) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < width; ++i)
            *at++ = '0';
        while (n > 0)
            *at++ = digits[--n];
    };
    field(ms / 3600000, 2);
    *at++ = ':';
    field(ms / 60000 % 60, 2);
    *at++ = ':';
    field(ms / 1000 % 60, 2);
    *at++ = separator;
    field(ms % 1000, 3);
    return at;
}

} // namespace

void SubRipExporter::fileOfNote(std::string_view noteFile, double offset, ByteSink &out)
{
    // Every line is read first: the time base depends on all the stamps. A line keeps where its
    // text lies (in the file, or in a copy of its own for one joined or put into the normal
    // form) and which stamp it has.
    struct Row {
        const char *text;
        // The text's size, and in the highest bit whether it holds a soft line break: a note
        // is far smaller than 2 GiB (the file reader's limit is 256 MiB).
        std::uint32_t sizeAndBreaks;
        std::uint32_t stamp;
        std::size_t size() const { return sizeAndBreaks & 0x7FFF'FFFFu; }
        bool softBreaks() const { return (sizeAndBreaks >> 31) != 0; }
    };
    constexpr std::uint32_t unstamped = UINT32_MAX;
    MarkdownNote::LineReader reader(noteFile);
    std::vector<Row> rows;
    rows.reserve(noteFile.size() / 16 + 16);
    std::vector<LineStamp> stamps;
    // As generous: a stamped line takes more than 32 bytes.
    stamps.reserve(noteFile.size() / 32 + 16);
    KeptLines kept(noteFile);
    std::optional<LineStamp> stamp;
    std::string_view text;
    while (reader.next(stamp, text)) {
        text = kept.keep(text);
        rows.push_back({text.data(),
                        static_cast<std::uint32_t>(text.size()) |
                            (reader.holdsSoftBreak() ? 0x8000'0000u : 0u),
                        stamp ? static_cast<std::uint32_t>(stamps.size()) : unstamped});
        if (stamp)
            stamps.push_back(*stamp);
    }
    const StampTimeBase base = StampTimeline::noteTimeBaseOf(stamps, reader.header().duration);

    // The timeline's entries, as StampTimeline makes them: each placed line and the lines after
    // it that are not.
    offset = std::isfinite(offset)
                 ? std::clamp(offset, -StampTimeline::momentLimit, StampTimeline::momentLimit)
                 : 0;
    struct Entry {
        double seconds;
        std::size_t first;
        std::size_t count;
    };
    std::vector<Entry> entries;
    entries.reserve(stamps.size() + 1);
    Entry leading{offset, 0, 0};
    bool leadingText = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::optional<double> moment =
            rows[i].stamp == unstamped ? std::nullopt : base(stamps[rows[i].stamp]);
        if (moment) {
            entries.push_back({*moment + offset, i, 1});
        } else if (entries.empty()) {
            ++leading.count;
            leadingText = leadingText || rows[i].size() > 0;
        } else {
            ++entries.back().count;
        }
    }
    if (leadingText)
        entries.insert(entries.begin(), leading);
    const auto hasCueLines = [&](const Entry &entry) {
        bool found = false;
        for (std::size_t r = entry.first; r < entry.first + entry.count && !found; ++r) {
            const std::string_view line(rows[r].text, rows[r].size());
            // Most lines begin with a character that is neither white space nor a soft break.
            const auto lead = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
            if (lead != 0 && lead != ' ' && lead != '\t' && lead != 0xC2 && lead != 0xE2)
                return true;
            forEachCueLine(line, rows[r].softBreaks(), [&](std::string_view) { found = true; });
        }
        return found;
    };

    // The cues, as StampTimeline::cues() makes them: runs of the entries in time order.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].seconds < entries[b].seconds;
    });
    struct Cue {
        double start;
        double end;
        std::size_t from;
        std::size_t to;
    };
    std::vector<Cue> cues;
    std::size_t first = 0;
    while (first + 1 < order.size() && entries[order[first + 1]].seconds <= 0)
        ++first;
    bool open = false;
    for (std::size_t i = first; i < order.size(); ++i) {
        const double start = std::max(entries[order[i]].seconds, 0.0);
        if (open && start < cues.back().start + StampTimeline::minimumCueLength) {
            cues.back().to = i + 1;
            continue;
        }
        if (open)
            cues.back().end = start;
        open = hasCueLines(entries[order[i]]);
        if (open)
            cues.push_back({start, 0, i, i + 1});
    }
    if (open)
        cues.back().end = cues.back().start + StampTimeline::lastCueLength;

    std::int64_t number = 0;
    for (const Cue &cue : cues) {
        char *at = out.room(128);
        if (number > 0)
            *at++ = '\n';
        const std::string digits = std::to_string(++number);
        at = std::copy(digits.begin(), digits.end(), at);
        *at++ = '\n';
        const std::int64_t start = exporttext::milliseconds(cue.start);
        at = writeClock(at, start, ',');
        at = std::copy_n(" --> ", 5, at);
        at = writeClock(at, std::max(start, exporttext::milliseconds(cue.end)), ',');
        *at++ = '\n';
        out.wrote(at);
        for (std::size_t i = cue.from; i < cue.to; ++i) {
            const Entry &entry = entries[order[i]];
            for (std::size_t r = entry.first; r < entry.first + entry.count; ++r)
                forEachCueLine(std::string_view(rows[r].text, rows[r].size()), rows[r].softBreaks(),
                               [&](std::string_view line) {
                                   char *const lineStart = out.room(line.size() + 1);
                                   char *to = lineStart;
                                   for (std::size_t done = 0; done < line.size();) {
                                       // As appendLine() writes it: a run of hyphens before
                                       // ">" becomes one, so no text line holds "-->".
                                       std::size_t arrow = line.find('>', done);
                                       if (arrow == std::string_view::npos)
                                           arrow = line.size();
                                       to = std::copy_n(line.data() + done, arrow - done, to);
                                       if (arrow == line.size())
                                           break;
                                       while (to - lineStart >= 2 && to[-1] == '-' && to[-2] == '-')
                                           --to;
                                       *to++ = '>';
                                       done = arrow + 1;
                                   }
                                   *to++ = '\n';
                                   out.wrote(to);
                               });
        }
    }
}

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
