// DocumentEditTracker: clamps Qt's change counts and reads the removed and inserted text.
#include "DocumentEditTracker.h"

#include <algorithm>

namespace tavrinol {

// Members are initialized in the order the class declares them, so m_current is ready when
// m_committed copies its text from it.
DocumentEditTracker::DocumentEditTracker(const QTextDocument &document, const LinePieces &pieces)
    : m_current(document, pieces), m_committed(m_current)
{}

void DocumentEditTracker::reset()
{
    m_committed.reset(m_current);
}

void DocumentEditTracker::resetFromLoad(CommittedText &&text)
{
    m_committed.reset(m_current, std::move(text));
}

std::optional<TextChange> DocumentEditTracker::translate(std::int64_t position,
                                                         std::int64_t removed,
                                                         std::int64_t added) const
{
    const std::int64_t oldLength = m_committed.length();
    const std::int64_t newLength = m_current.length();
    if (position < 0 || position > oldLength || removed < 0 || added < 0)
        return std::nullopt;
    // A report may also count the final block separator. With "abc" replaced by "xy" and reported
    // as 0, 4, 3, removedLength is 3 and insertedLength is 2 - (3 - 3) = 2.
    const std::int64_t removedLength = std::min<std::int64_t>(removed, oldLength - position);
    // Everything outside the range is unchanged, so the new length fixes the inserted length.
    const std::int64_t insertedLength = newLength - (oldLength - removedLength);
    // The derived length must fit within the reported added units, otherwise the change reaches
    // outside the reported range.
    if (insertedLength < 0 || insertedLength > added)
        return std::nullopt;
    TextChange edit;
    edit.position = position;
    // The text before the edit is unchanged, so one position serves both the old text and the new.
    edit.removed = m_committed.copy({position, removedLength});
    edit.inserted = m_current.copy({position, insertedLength});
    return edit;
}

void DocumentEditTracker::commit(const TextChange &edit)
{
    // Equal texts leave the committed text as it is, so the piece update can be skipped.
    if (edit.removed == edit.inserted)
        return;
    m_committed.replace(edit.position, edit.removedLength(), edit.inserted);
}

} // namespace tavrinol
