// ChapterListExporter: a note's stamped lines as a "0:00 Title" chapter list.
#include "tavrinol/ChapterListExporter.h"

#include "ExportText.h"
#include "TypedTime.h"

#include <cmath>

namespace tavrinol {

namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0';
}

bool isSoftBreak(char16_t c)
{
    return c == u'\u2028' || c == u'\u2029';
}

// The first line of the entry's texts (up to a soft line break) that is not blank, trimmed.
std::u16string title(const StampTimeline::Entry &entry)
{
    for (const std::u16string_view text : entry.texts) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = start;
            while (end < text.size() && !isSoftBreak(text[end]))
                ++end;
            std::size_t begin = start;
            std::size_t last = end;
            while (begin < last && isSpace(text[begin]))
                ++begin;
            while (last > begin && isSpace(text[last - 1]))
                --last;
            if (begin < last)
                return std::u16string(text.substr(begin, last - begin));
            start = end + 1;
        }
    }
    return {};
}

} // namespace

std::u16string ChapterListExporter::text(const StampTimeline &timeline)
{
    struct Chapter {
        std::int64_t seconds;
        std::u16string title;
    };
    std::vector<Chapter> chapters;
    for (const StampTimeline::Entry *pointer : timeline.chronological()) {
        const StampTimeline::Entry &entry = *pointer;
        std::u16string name = title(entry);
        if (name.empty())
            continue;
        const auto seconds = static_cast<std::int64_t>(std::floor(entry.seconds));
        // Of the chapters before the start only the one running at 0:00 is kept.
        if (seconds <= 0 && !chapters.empty() && chapters.back().seconds <= 0)
            chapters.pop_back();
        chapters.push_back({seconds, std::move(name)});
    }

    std::u16string out;
    std::int64_t written = 0;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        // A chapter that would start less than the minimum after the one written before is part
        // of that one.
        if (i > 0 && chapters[i].seconds < written + minimumChapterLength)
            continue;
        written = i == 0 ? 0 : chapters[i].seconds;
        typedtime::appendMinutesAndSeconds(out, written);
        out += u' ';
        out += chapters[i].title;
        out += u'\n';
    }
    return out;
}

} // namespace tavrinol
