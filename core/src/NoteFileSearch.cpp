// NoteFileSearch: walks a note file's lines as the reader reads them, keeping the file's numbering.
#include "tavrinol/NoteFileSearch.h"

#include "NoteLineSyntax.h"

#include <algorithm>

namespace tavrinol {

namespace {

using View = std::u16string_view;

View trimmed(View text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && noteLine::isWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && noteLine::isWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The file's lines, cut at line feeds, a carriage return before a feed dropped; one empty piece
// after the last feed is no line.
std::vector<View> fileLines(View text)
{
    std::vector<View> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t feed = text.find(u'\n', at);
        if (feed == View::npos)
            feed = text.size();
        View line = text.substr(at, feed - at);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = feed + 1;
    }
    return lines;
}

bool isHeaderRule(View line)
{
    while (!line.empty() && line.back() == u'\r')
        line.remove_suffix(1);
    return trimmed(line) == u"---";
}

// Where the note's text begins (the index of its first line) and whether the header turns
// escapes on: the header is the block between a first "---" and the next one, when there is one.
std::pair<std::size_t, bool> headerOf(const std::vector<View> &lines)
{
    if (lines.empty() || !isHeaderRule(lines.front()))
        return {0, false};
    const auto close = std::find_if(lines.begin() + 1, lines.end(), isHeaderRule);
    if (close == lines.end())
        return {0, false};
    bool escapes = false;
    for (auto line = lines.begin() + 1; line != close; ++line) {
        const std::size_t colon = line->find(u':');
        if (colon == View::npos)
            continue;
        if (trimmed(line->substr(0, colon)) == noteLine::escapesKey)
            escapes = trimmed(line->substr(colon + 1)) == noteLine::escapesValue;
    }
    return {static_cast<std::size_t>(close - lines.begin()) + 1, escapes};
}

} // namespace

bool NoteFileSearch::search(View fileText, bool markdown, const LineMatcher &matcher,
                            const std::function<bool(NoteSearchHit)> &hit)
{
    const std::vector<View> lines = fileLines(fileText);
    const auto [bodyStart, escapes] = markdown ? headerOf(lines) : std::pair<std::size_t, bool>{};
    std::optional<LineStamp> stamp;
    std::int64_t lineNumber = -1;
    std::vector<TextRange> matches;
    std::u16string joined;
    for (std::size_t index = bodyStart; index < lines.size(); ++index) {
        const View line = lines[index];
        View text = line;
        if (!markdown) {
            ++lineNumber;
        } else if (escapes && !line.empty() && line.front() == noteLine::escape) {
            text = line.substr(1);
            stamp.reset();
            ++lineNumber;
        } else if (const auto stamped = noteLine::readStamped(line)) {
            text = line.substr(stamped->textStart);
            if (stamped->markLength > 0) {
                // A task list item with its stamp after the mark: the mark begins the text.
                joined.assign(line.substr(0, stamped->markLength));
                joined += text;
                text = joined;
            }
            stamp = stamped->stamp;
            ++lineNumber;
        } else if (line.starts_with(u"  ") && lineNumber >= 0) {
            // A continuation: its text is the line without its indent, its stamp the line's.
            text = line.substr(std::min(line.find_first_not_of(u' '), line.size()));
        } else if (lineNumber < 0 && noteLine::isBlank(line)) {
            continue; // blank lines before the first line of text are no lines of the note
        } else {
            stamp.reset();
            ++lineNumber;
        }
        matches.clear();
        matcher.findAll(text, matches);
        if (!matches.empty()) {
            // The note line of the first match, past any carriage return before it (below).
            const auto before = text.begin() + matches.front().location;
            const std::int64_t hitLine =
                lineNumber + (markdown ? std::count(text.begin(), before, u'\r') : 0);
            NoteSearchHit found{static_cast<std::int64_t>(index) + 1, hitLine, stamp,
                                std::u16string(text), matches};
            if (!hit(std::move(found)))
                return false;
        }
        // A carriage return inside a line ends a note line there (the reader's normal form),
        // although the file goes on in the same line.
        if (markdown)
            lineNumber += std::count(text.begin(), text.end(), u'\r');
    }
    return true;
}

} // namespace tavrinol
