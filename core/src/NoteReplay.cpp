// NoteReplay: puts a note back together from an earlier state of it and the changes made since.
#include "tavrinol/NoteReplay.h"

#include "tavrinol/ParagraphIndex.h"

#include <algorithm>
#include <iterator>

namespace tavrinol {

namespace {

std::int64_t lengthOf(const std::u16string &text)
{
    return static_cast<std::int64_t>(text.size());
}

} // namespace

NoteReplay::NoteReplay(NoteSnapshot base) : m_note(std::move(base))
{
    std::vector<NoteSnapshot::Line> &lines = m_note.lines;
    // An empty base takes this path too: the joined text is empty, paragraphs gives one empty text
    // for it, and the note starts with one unstamped line.
    bool split = lines.empty();
    for (const NoteSnapshot::Line &line : lines)
        split = split || ParagraphIndex::lineBreakCount(line.text) > 0;
    if (split) {
        // As the editor loads them: the texts joined and split at every hard break, the stamps
        // kept in their order, the extra lines unstamped.
        std::u16string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                joined += u'\n';
            joined += lines[i].text;
        }
        std::vector<std::u16string> texts = ParagraphIndex::paragraphs(joined);
        std::vector<NoteSnapshot::Line> result;
        result.reserve(texts.size());
        // Stamps go by index, not by the text they stood on: "a\nb" stamped S and "c" stamped T
        // become a with S, b with T and c with none.
        for (std::size_t i = 0; i < texts.size(); ++i)
            result.emplace_back(std::move(texts[i]),
                                i < lines.size() ? lines[i].stamp : std::nullopt);
        lines = std::move(result);
    }
    // Counts one unit for the break between neighbouring lines and none after the last, so "ab"
    // and "c" make 4.
    m_textLength = lineCount() - 1;
    for (const NoteSnapshot::Line &line : lines)
        m_textLength += lengthOf(line.text);
}

// Checks the edit in full against the current lines before it writes to them, so a false return
// leaves the note and its length as they were.
bool NoteReplay::apply(const NoteEdit &edit)
{
    std::vector<NoteSnapshot::Line> &lines = m_note.lines;
    const std::int64_t first = edit.line;
    if (first < 0 || first >= lineCount() || edit.column < 0 ||
        edit.column > lengthOf(lines[std::size_t(first)].text) || edit.removedLength < 0)
        return false;
    // Walk the removal forward from its start, one line break (one unit) between lines.
    std::int64_t last = first;
    std::int64_t endColumn = edit.column;
    std::int64_t remaining = edit.removedLength;
    // With lines "ab" and "cd", column 1 and removedLength 3, the first pass takes "b" and the
    // break, leaving 1 to remove from column 0 of "cd". A removal that ends exactly at a line's
    // end stays on that line.
    while (remaining > lengthOf(lines[std::size_t(last)].text) - endColumn) {
        remaining -= lengthOf(lines[std::size_t(last)].text) - endColumn + 1;
        ++last;
        endColumn = 0;
        if (last >= lineCount())
            return false;
    }
    endColumn += remaining;
    if (last - first != edit.removedLineBreaks)
        return false;

    std::u16string merged = lines[std::size_t(first)].text.substr(0, std::size_t(edit.column));
    merged += edit.inserted;
    merged.append(lines[std::size_t(last)].text, std::size_t(endColumn));
    std::vector<std::u16string> texts = ParagraphIndex::paragraphs(merged);
    const std::int64_t newLength = m_textLength - edit.removedLength + lengthOf(edit.inserted);
    const auto added = static_cast<std::int64_t>(texts.size());
    // The edit must bring one stamp for each resulting line, and its totals must match: replacing
    // 2 of 5 lines with 3 has to give a lineCount of 6.
    if (edit.stamps.size() != texts.size() ||
        lineCount() - (last - first + 1) + added != edit.lineCount || newLength != edit.textLength)
        return false;

    const auto begin = lines.begin() + first;
    // At least 1, since paragraphs returns a text even for an empty merge. These lines are
    // overwritten in place; only the difference is erased or inserted.
    const std::int64_t kept = std::min(added, last - first + 1);
    for (std::int64_t i = 0; i < kept; ++i) {
        begin[i].text = std::move(texts[std::size_t(i)]);
        begin[i].stamp = edit.stamps[std::size_t(i)];
    }
    if (added < last - first + 1) {
        lines.erase(begin + kept, begin + (last - first + 1));
    } else if (added > kept) {
        std::vector<NoteSnapshot::Line> extra;
        extra.reserve(std::size_t(added - kept));
        for (std::int64_t i = kept; i < added; ++i)
            extra.emplace_back(std::move(texts[std::size_t(i)]), edit.stamps[std::size_t(i)]);
        // The insertion may reallocate the vector, so begin must not be used after it.
        lines.insert(begin + kept, std::make_move_iterator(extra.begin()),
                     std::make_move_iterator(extra.end()));
    }
    m_textLength = newLength;
    return true;
}

// Leaves the lines and m_textLength alone, so edits can still be applied afterwards.
void NoteReplay::applyHeader(const NoteSnapshot &header)
{
    m_note.duration = header.duration;
    m_note.heldRemaining = header.heldRemaining;
    m_note.format = header.format;
    m_note.stampMode = header.stampMode;
    m_note.recording = header.recording;
    m_note.mediaFile = header.mediaFile;
    m_note.mediaTracks = header.mediaTracks;
    m_note.followedTrack = header.followedTrack;
}

} // namespace tavrinol
