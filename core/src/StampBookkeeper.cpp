// StampBookkeeper: applies each edit to the stamp table, and cuts the text into stamped lines.
#include "tavrinol/StampBookkeeper.h"

#include "tavrinol/StringTextSource.h"

#include <algorithm>
#include <utility>

namespace tavrinol {

StampBookkeeper::StampBookkeeper() = default;

StampBookkeeper::StampBookkeeper(const std::vector<NoteSnapshot::Line> &lines)
{
    reset(lines);
}

void StampBookkeeper::reset(const std::vector<NoteSnapshot::Line> &lines)
{
    std::vector<std::optional<LineStamp>> stamps;
    std::u16string joined;
    stamps.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.push_back(u'\n');
        joined += lines[i].text;
        stamps.push_back(lines[i].stamp);
    }
    // An empty list gives one unstamped entry, the table of the empty text.
    m_table = LineStampTable::fromStamps(std::move(stamps));
    m_paragraphs.update(joined);
    m_table.ensureCount(m_paragraphs.count(), std::nullopt);
}

std::vector<NoteSnapshot::Line> StampBookkeeper::lines(std::u16string_view in) const
{
    return lines(StringTextSource(in));
}

std::vector<NoteSnapshot::Line> StampBookkeeper::lines(const TextSource &in) const
{
    const auto size = in.length();
    const auto stamps = m_table.stamps();
    std::vector<NoteSnapshot::Line> result;
    result.reserve(static_cast<std::size_t>(lineCount()));
    const auto ranges = m_paragraphs.ranges();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto location = std::min(ranges[i].location, size);
        const auto length = std::min(ranges[i].length, size - location);
        result.emplace_back(in.copy(TextRange{location, length}),
                            i < stamps.size() ? stamps[i] : std::nullopt);
    }
    return result;
}

std::vector<NoteSnapshot::Line> StampBookkeeper::lines(std::u16string_view in,
                                                       TextRange clippedTo) const
{
    return lines(StringTextSource(in), clippedTo);
}

std::vector<NoteSnapshot::Line> StampBookkeeper::lines(const TextSource &in,
                                                       TextRange clippedTo) const
{
    std::vector<NoteSnapshot::Line> result;
    if (clippedTo.length <= 0)
        return result;
    const auto size = in.length();
    const auto start = clippedTo.location;
    const auto end = start + clippedTo.length;
    const auto first = m_paragraphs.index(start);
    const auto last = std::max(first, m_paragraphs.index(end));
    const auto upper = std::min(last + 1, lineCount());
    for (auto i = first; i < upper; ++i) {
        const auto line = m_paragraphs.range(i);
        const auto lo = std::max(line.location, start);
        const auto hi = std::min(end, line.end());
        const bool included =
            hi >= lo && hi <= size && (lo != hi || (line.length == 0 && line.location < end));
        if (included) {
            // Filled in place: moving the copied text into a new record trips a false
            // "maybe uninitialized" warning of GCC 12 at -O3.
            result.emplace_back(std::u16string(), m_table.stamp(i));
            in.copy(TextRange{lo, hi - lo}).swap(result.back().text);
        }
    }
    return result;
}

void StampBookkeeper::prepareEdit(std::u16string_view currentText, TextRange affectedRange,
                                  std::u16string_view replacement,
                                  const std::optional<LineStamp> &stamp)
{
    prepareEdit(StringTextSource(currentText), affectedRange, replacement, stamp);
}

void StampBookkeeper::prepareEdit(const TextSource &currentText, TextRange affectedRange,
                                  std::u16string_view replacement,
                                  const std::optional<LineStamp> &stamp)
{
    const auto size = currentText.length();
    auto location = std::clamp<std::int64_t>(affectedRange.location, 0, size);
    auto length = std::clamp<std::int64_t>(affectedRange.length, 0, size - location);

    // An edit whose border falls inside a carriage return plus line feed, or that makes such a
    // pair, changes the line count by one more or less than the breaks it removes and inserts, so
    // the stamps after it would slide onto the wrong lines. Widening the edit over the carriage
    // return or line feed at that border (and writing them back in the replacement) leaves the
    // new text as it is and keeps the borders between breaks.
    const auto unitAt = [&currentText, size](std::int64_t position) -> char16_t {
        if (position < 0 || position >= size)
            return 0;
        return currentText.copy(TextRange{position, 1})[0];
    };
    std::u16string widened;
    const auto firstNewUnit = [&] {
        return !replacement.empty() ? replacement.front() : unitAt(location + length);
    };
    if (unitAt(location - 1) == u'\r' && (unitAt(location) == u'\n' || firstNewUnit() == u'\n')) {
        widened = u"\r";
        widened += replacement;
        replacement = widened;
        --location;
        ++length;
    }
    const auto end = location + length;
    const auto lastNewUnit = !replacement.empty() ? replacement.back() : unitAt(location - 1);
    if (unitAt(end) == u'\n' && (unitAt(end - 1) == u'\r' || lastNewUnit == u'\r')) {
        if (widened.empty())
            widened = replacement;
        widened += u'\n';
        replacement = widened;
        ++length;
    }

    const auto startLine = m_paragraphs.index(location);
    const auto removedBreaks =
        ParagraphIndex::lineBreakCount(currentText.copy(TextRange{location, length}));

    // Only whether the tail (the rest of the line the replacement's last line continues) holds
    // text matters, so its length is enough.
    const auto tailStart = location + length;
    const auto tailEnd = std::min(m_paragraphs.range(m_paragraphs.index(tailStart)).end(), size);
    const bool tailHasText = tailEnd > tailStart;

    const ParagraphIndex pieces(replacement);
    std::vector<std::optional<LineStamp>> inserted;
    if (pieces.count() > 1) {
        inserted.reserve(static_cast<std::size_t>(pieces.count() - 1));
        for (std::int64_t i = 1; i < pieces.count(); ++i) {
            const bool isLast = i == pieces.count() - 1;
            const bool hasText = pieces.range(i).length > 0 || (isLast && tailHasText);
            inserted.push_back(hasText ? stamp : std::nullopt);
        }
    }
    const bool lineIsEmpty =
        startLine >= m_paragraphs.count() || m_paragraphs.range(startLine).length == 0;
    // Removing nothing but the break after an empty, unstamped line (Backspace at the start of
    // the next line, Delete on the empty one) removes the empty line: the line the user kept
    // keeps its stamp.
    const bool joinsEmptyLine = replacement.empty() && removedBreaks == 1 && lineIsEmpty &&
                                startLine < m_paragraphs.count() &&
                                length == m_paragraphs.breakLength(startLine) &&
                                !m_table.stamp(startLine);
    const std::optional<LineStamp> keptStamp =
        joinsEmptyLine ? m_table.stamp(startLine + 1) : std::nullopt;
    m_table.applyEdit(startLine, removedBreaks, std::move(inserted));
    if (keptStamp)
        m_table.setStamp(keptStamp, startLine);

    // Writing text into an empty unstamped line stamps it.
    const bool writesText = pieces.range(0).length > 0;
    if (writesText && stamp && lineIsEmpty && !m_table.stamp(startLine))
        m_table.setStamp(stamp, startLine);
}

void StampBookkeeper::prepareStampedEdit(std::u16string_view currentText, TextRange affectedRange,
                                         std::u16string_view replacement,
                                         const std::vector<std::optional<LineStamp>> &pieceStamps,
                                         const std::optional<LineStamp> &stamp)
{
    prepareStampedEdit(StringTextSource(currentText), affectedRange, replacement, pieceStamps,
                       stamp);
}

void StampBookkeeper::prepareStampedEdit(const TextSource &currentText, TextRange affectedRange,
                                         std::u16string_view replacement,
                                         const std::vector<std::optional<LineStamp>> &pieceStamps,
                                         const std::optional<LineStamp> &stamp)
{
    const auto pieces = ParagraphIndex::paragraphs(replacement);
    const auto size = currentText.length();
    const auto location = std::clamp<std::int64_t>(affectedRange.location, 0, size);
    const auto end = location + std::clamp<std::int64_t>(affectedRange.length, 0, size - location);
    const auto isReturn = [&currentText, size](std::int64_t position) {
        return position >= 0 && position < size &&
               currentText.copy(TextRange{position, 1})[0] == u'\r';
    };
    // A carriage return at a border could widen the edit over a neighbouring break (see
    // prepareEdit) and move the lines the stamps go to; the editor's text never holds one.
    if (pieceStamps.size() != pieces.size() || replacement.find(u'\r') != replacement.npos ||
        isReturn(location - 1) || (end > location && isReturn(end - 1))) {
        prepareEdit(currentText, affectedRange, replacement, stamp);
        return;
    }
    const auto startLine = m_paragraphs.index(location);
    const TextRange start = m_paragraphs.range(startLine);
    const bool atLineStart = location == start.location;
    const bool wasEmptyUnstamped = start.length == 0 && !m_table.stamp(startLine);
    const std::optional<LineStamp> startStamp = m_table.stamp(startLine);

    prepareEdit(currentText, affectedRange, replacement, stamp);
    const auto last = static_cast<std::int64_t>(pieces.size()) - 1;
    if (last == 0) {
        if (wasEmptyUnstamped && !pieces[0].empty() && pieceStamps[0])
            m_table.setStamp(pieceStamps[0], startLine);
        return;
    }
    if (atLineStart)
        m_table.setStamp(pieceStamps[0], startLine);
    for (std::int64_t i = 1; i < last; ++i)
        m_table.setStamp(pieceStamps[static_cast<std::size_t>(i)], startLine + i);
    if (!pieces.back().empty())
        m_table.setStamp(pieceStamps.back(), startLine + last);
    else if (atLineStart)
        m_table.setStamp(startStamp, startLine + last);
}

void StampBookkeeper::prepareCut(std::u16string_view currentText, TextRange affectedRange)
{
    prepareCut(StringTextSource(currentText), affectedRange);
}

void StampBookkeeper::prepareCut(const TextSource &currentText, TextRange affectedRange)
{
    const auto size = currentText.length();
    const auto location = std::clamp<std::int64_t>(affectedRange.location, 0, size);
    const auto end = location + std::clamp<std::int64_t>(affectedRange.length, 0, size - location);
    const auto startLine = m_paragraphs.index(location);
    const auto endLine = m_paragraphs.index(end);
    const bool wholeLines = endLine > startLine &&
                            location == m_paragraphs.range(startLine).location &&
                            end == m_paragraphs.range(endLine).location;
    const std::optional<LineStamp> kept = wholeLines ? m_table.stamp(endLine) : std::nullopt;
    prepareEdit(currentText, TextRange{location, end - location}, u"", std::nullopt);
    if (wholeLines)
        m_table.setStamp(kept, startLine);
}

void StampBookkeeper::commitEdit(std::u16string_view newText)
{
    m_paragraphs.update(newText);
    m_table.ensureCount(m_paragraphs.count(), std::nullopt);
}

void StampBookkeeper::commitEdit(const TextSource &newText, TextRange editedRange,
                                 std::int64_t removedLength)
{
    m_paragraphs.update(newText, editedRange, removedLength);
    m_table.ensureCount(m_paragraphs.count(), std::nullopt);
}

void StampBookkeeper::setTable(LineStampTable table)
{
    m_table = std::move(table);
    m_table.ensureCount(m_paragraphs.count(), std::nullopt);
}

} // namespace tavrinol
