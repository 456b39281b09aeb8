// LineStampTable: one optional stamp per line of a note, kept as a cheaply copied value.
#pragma once

#include "tavrinol/ChunkedSequence.h"
#include "tavrinol/LineStamp.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrinol {

/// Entry i is the stamp of line i. No operation fails: indices outside the table are ignored or
/// read as no stamp, and the table always keeps at least one entry. Copies share their storage
/// until one of them is changed, and a change copies only the few hundred entries around it.
class LineStampTable {
public:
    /// max(\a lineCount, 1) absent entries.
    explicit LineStampTable(std::int64_t lineCount = 1);
    /// A table holding \a stamps; an empty list gives one absent entry.
    static LineStampTable fromStamps(std::vector<std::optional<LineStamp>> stamps);

    /// The number of entries, at least 1.
    std::int64_t lineCount() const { return m_entries.size(); }
    /// Entry \a forLine, or nothing when it lies outside the table.
    std::optional<LineStamp> stamp(std::int64_t forLine) const;
    /// Entry \a forLine becomes \a stamp; does nothing when the index lies outside the table.
    void setStamp(std::optional<LineStamp> stamp, std::int64_t forLine);
    /// Records one edit that began on \a startLine, removed \a removedLineBreaks line breaks and
    /// started new lines stamped with \a insertedStamps: the entries after the (clamped) start line
    /// that the removed breaks merged into it are replaced by \a insertedStamps. The start line's
    /// own entry is never touched; a start line past the end appends, a removal stops at the end.
    void applyEdit(std::int64_t startLine, std::int64_t removedLineBreaks,
                   std::vector<std::optional<LineStamp>> insertedStamps);
    /// Appends copies of \a filler, or removes entries at the end, until there are max(\a count,
    /// 1).
    void ensureCount(std::int64_t count, const std::optional<LineStamp> &filler);
    /// All entries in line order (built on demand, linear in the line count).
    std::vector<std::optional<LineStamp>> stamps() const { return m_entries.toVector(); }
    /// Calls \a visit(line, entry) for the entries of lines \a first ..< \a upper (clamped), in
    /// order, without looking each one up.
    template <class Visit> void forEach(std::int64_t first, std::int64_t upper, Visit visit) const
    {
        m_entries.forEach(first, upper, visit);
    }

    /// Same length and equal entries.
    friend bool operator==(const LineStampTable &, const LineStampTable &) = default;

private:
    ChunkedSequence<std::optional<LineStamp>> m_entries;
};

} // namespace tavrinol
