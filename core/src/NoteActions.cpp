// NoteActions: action items and decisions in a note's lines, as plain Markdown marks.
#include "tavrinol/NoteActions.h"

#include "tavrinol/SoftLineBreak.h"
#include "tavrinol/StampFormatter.h"

#include "NoteLineSyntax.h"

#include <algorithm>

namespace tavrinol {

namespace {

using View = std::u16string_view;

// \a text begins with \a mark, or is \a mark without its final space.
bool beginsWith(View text, View mark)
{
    // The second test accepts a line that ends right after its mark with the final space gone, so
    // "- [X]" counts the same as "- [X] ".
    return text.starts_with(mark) || text == mark.substr(0, mark.size() - 1);
}

bool isAction(LineMark mark)
{
    return mark == LineMark::openAction || mark == LineMark::doneAction;
}

// Lines to act on: all of them, but in a selection of several lines the blank ones are skipped
// (marking them would make empty items).
std::vector<NoteActions::MarkedLine> acting(const std::vector<NoteActions::MarkedLine> &lines)
{
    // A lone line is kept even when blank, so a mark can be put on an empty line.
    if (lines.size() < 2)
        return lines;
    std::vector<NoteActions::MarkedLine> kept;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                 [](const NoteActions::MarkedLine &line) { return !noteLine::isBlank(line.text); });
    // When every selected line is blank the filter would leave nothing to act on, so all of them
    // are taken after all.
    return kept.empty() ? lines : kept;
}

// One replacement serves all ranges. If every line already has the mark, it stays empty and the
// ranges cover the marks, which removes them. Otherwise lines that have it are skipped and the
// rest get it, in place of any other mark. As isAction also accepts done items, marking a mixed
// selection as actions leaves the done ones done.
NoteActions::MarkEdit toggled(const std::vector<NoteActions::MarkedLine> &given, View mark,
                              bool (*has)(LineMark))
{
    const std::vector<NoteActions::MarkedLine> lines = acting(given);
    const bool all = std::all_of(lines.begin(), lines.end(), [has](const auto &line) {
        return has(NoteActions::markOf(line.text));
    });
    NoteActions::MarkEdit edit;
    if (!all)
        edit.replacement = mark;
    for (const NoteActions::MarkedLine &line : lines) {
        if (!all && has(NoteActions::markOf(line.text)))
            continue;
        // Length 0 for an unmarked line makes this an insertion at the line's start. Starts are
        // not shifted for earlier edits: they all refer to the text before the change.
        edit.ranges.push_back(
            {line.start, static_cast<std::int64_t>(NoteActions::markLength(line.text))});
    }
    return edit;
}

// Keeps an item on one line of the Markdown list.
std::u16string flattened(View text)
{
    std::u16string out(text);
    std::replace(out.begin(), out.end(), softLineBreak, u' ');
    return out;
}

} // namespace

LineMark NoteActions::markOf(View text)
{
    if (beginsWith(text, openMark))
        return LineMark::openAction;
    if (beginsWith(text, doneMark) || beginsWith(text, u"- [X] "))
        return LineMark::doneAction;
    if (beginsWith(text, decisionMark))
        return LineMark::decision;
    return LineMark::none;
}

// Done marks are measured by openMark, so both spellings must stay as long as it is. The cap
// handles a missing final space: "- [X]" never yields more than its own 5 units.
std::size_t NoteActions::markLength(View text)
{
    const LineMark mark = markOf(text);
    if (mark == LineMark::none)
        return 0;
    const std::size_t full = mark == LineMark::decision ? decisionMark.size() : openMark.size();
    return std::min(full, text.size());
}

// Copies at most markReach units, so a long line costs no more than a short one; markReach must
// cover the longest mark. A location past the end, say 12 in a text of 10, clamps to 10, leaves a
// count of 0 and gives none.
LineMark NoteActions::markAt(const TextSource &text, TextRange line)
{
    const std::int64_t from = std::clamp<std::int64_t>(line.location, 0, text.length());
    const std::int64_t count =
        std::min({line.length, static_cast<std::int64_t>(markReach), text.length() - from});
    if (count <= 0)
        return LineMark::none;
    return markOf(text.copy({from, count}));
}

NoteActions::MarkEdit NoteActions::markAsAction(const std::vector<MarkedLine> &lines)
{
    return toggled(lines, openMark, isAction);
}

NoteActions::MarkEdit NoteActions::markAsDecision(const std::vector<MarkedLine> &lines)
{
    return toggled(lines, decisionMark, [](LineMark mark) { return mark == LineMark::decision; });
}

// A single open item decides the direction: with one open and two done, the first call ticks the
// one and a second call reopens all three. Unmarked lines and decisions are left alone.
NoteActions::MarkEdit NoteActions::toggleDone(const std::vector<MarkedLine> &lines)
{
    const bool anyOpen = std::any_of(lines.begin(), lines.end(), [](const MarkedLine &line) {
        return markOf(line.text) == LineMark::openAction;
    });
    const LineMark from = anyOpen ? LineMark::openAction : LineMark::doneAction;
    MarkEdit edit;
    edit.replacement = anyOpen ? u"x" : u" ";
    // Only the box's inside changes: "- [" is three units.
    for (const MarkedLine &line : lines)
        if (markOf(line.text) == from)
            edit.ranges.push_back({line.start + 3, 1});
    return edit;
}

std::vector<NoteActions::Item> NoteActions::items(const std::vector<NoteSnapshot::Line> &lines)
{
    std::vector<Item> found;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const NoteSnapshot::Line &line = lines[index];
        const LineMark mark = markOf(line.text);
        if (mark == LineMark::none)
            continue;
        found.push_back({static_cast<std::int64_t>(index), mark,
                         line.text.substr(markLength(line.text)), line.stamp});
    }
    // Open actions come first, then done ones, then decisions; the stable sort keeps note order
    // within each group. markdown() relies on decisions being last to write each heading at most
    // once.
    const auto rank = [](LineMark mark) {
        return mark == LineMark::openAction ? 0 : mark == LineMark::doneAction ? 1 : 2;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Item &a, const Item &b) { return rank(a.mark) < rank(b.mark); });
    return found;
}

std::u16string NoteActions::markdown(const std::vector<NoteSnapshot::Line> &lines,
                                     StampFormat format)
{
    const std::vector<Item> all = items(lines);
    std::u16string out;
    bool inDecisions = false;
    for (const Item &item : all) {
        const bool decision = item.mark == LineMark::decision;
        // The empty test is needed for the first heading, since inDecisions starts false and would
        // match an action.
        if (out.empty() || decision != inDecisions) {
            if (!out.empty())
                out += u'\n';
            out += decision ? u"## Decisions\n\n" : u"## Actions\n\n";
            inDecisions = decision;
        }
        out += decision ? u"- " : item.mark == LineMark::doneAction ? u"- [x] " : u"- [ ] ";
        out += flattened(item.text);
        if (item.stamp && !format.isEmpty()) {
            const std::u16string stamp = StampFormatter::string(*item.stamp, format);
            // An item without text already ends in the bullet's space, so "- " becomes "- ("
            // without a second one.
            out += out.back() == u' ' ? u"(" : u" (";
            out += stamp;
            out += u')';
        }
        out += u'\n';
    }
    return out;
}

} // namespace tavrinol
