// LineStampTable: per-line stamps, edited as the line structure of the text changes.
#include "tavrinol/LineStampTable.h"

#include <algorithm>
#include <utility>

namespace tavrinol {

// Holds one optional stamp per line and keeps at least one entry, as even an empty text has a
// line. Construction and resizing raise the count to 1, and edits replace only entries after the
// line they start on. Reads and writes outside the table give nothing or do nothing.
LineStampTable::LineStampTable(std::int64_t lineCount)
    : m_entries(std::vector<std::optional<LineStamp>>(
          static_cast<std::size_t>(std::max<std::int64_t>(lineCount, 1))))
{}

LineStampTable LineStampTable::fromStamps(std::vector<std::optional<LineStamp>> stamps)
{
    if (stamps.empty())
        stamps.emplace_back();
    LineStampTable table(0);
    table.m_entries = ChunkedSequence<std::optional<LineStamp>>(std::move(stamps));
    return table;
}

std::optional<LineStamp> LineStampTable::stamp(std::int64_t forLine) const
{
    if (forLine < 0 || forLine >= lineCount())
        return std::nullopt;
    return m_entries[forLine];
}

void LineStampTable::setStamp(std::optional<LineStamp> stamp, std::int64_t forLine)
{
    if (forLine < 0 || forLine >= lineCount())
        return;
    m_entries.set(forLine, std::move(stamp));
}

void LineStampTable::applyEdit(std::int64_t startLine, std::int64_t removedLineBreaks,
                               std::vector<std::optional<LineStamp>> insertedStamps)
{
    const auto count = lineCount();
    const auto start = std::max<std::int64_t>(std::min(startLine, count - 1), 0);
    const auto lower = std::min(start + 1, count);
    const auto removed = std::max<std::int64_t>(removedLineBreaks, 0);
    // Written so that a huge removal count cannot overflow.
    const auto upper = removed >= count - lower ? count : lower + removed;
    // The start line keeps its stamp. With 5 lines, start 1 and 2 breaks removed, entries 2 and 3
    // give way to the inserted stamps.
    m_entries.replace(lower, upper, std::move(insertedStamps));
}

void LineStampTable::ensureCount(std::int64_t count, const std::optional<LineStamp> &filler)
{
    // Growth appends copies of the filler; shrinking drops entries from the end.
    const auto target = std::max<std::int64_t>(count, 1);
    const auto current = lineCount();
    if (current < target)
        m_entries.replace(current, current,
                          std::vector<std::optional<LineStamp>>(
                              static_cast<std::size_t>(target - current), filler));
    else if (current > target)
        m_entries.replace(target, current, {});
}

} // namespace tavrinol
