// NoteSearch: every match of a phrase in a note, counted in slices off the keystroke path.
#pragma once

#include "tavrinol/TextRange.h"
#include "tavrinol/editor/MatchList.h"
#include "tavrinol/editor/TextMatcher.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavrinol {

class NoteEditorController;

/// Keeps the list of matches of one phrase in an editor's note. Counting a common word in a
/// note of millions of units takes longer than a frame, so the text is scanned in slices of a
/// few milliseconds each from the event loop: typing, scrolling and painting go on in between.
/// An edit does not start the count again: the matches around it are found again and those
/// behind it move, so typing with the find bar open costs no more than a few lines' search.
/// (Only a phrase that can overlap itself, such as "aa", is counted again from the start, and so
/// is a burst of many edits, such as Replace All and its undo.) Moving to the next or previous
/// match does not wait for the count: it searches the text from the caret directly.
class NoteSearch final : public QObject {
    Q_OBJECT
public:
    /// How long one slice of the count may run, in milliseconds.
    static constexpr int sliceBudget = 6;

    /// Searches \a editor's note, which must outlive this object; no phrase at first.
    explicit NoteSearch(NoteEditorController &editor, QObject *parent = nullptr);

    /// The editor whose note is searched.
    NoteEditorController &editor() const { return m_editor; }
    /// Starts counting the matches of \a phrase with \a options (an empty phrase has none).
    void setQuery(const QString &phrase, SearchOptions options);
    const TextMatcher &matcher() const { return m_matcher; }

    /// The matches found so far, in text order, not overlapping.
    std::vector<TextRange> matches() const { return m_matches.toVector(); }
    /// Their number.
    std::size_t matchCount() const { return m_matches.size(); }
    /// Calls \a visit for each match found so far that ends after \a from and starts before
    /// \a to, in order.
    void forEachMatch(std::int64_t from, std::int64_t to,
                      const std::function<void(TextRange)> &visit) const
    {
        m_matches.forEachTouching(from, to, visit);
    }
    /// True once the whole note has been counted since the last query, and the matches follow
    /// every edit so far.
    bool isComplete() const { return m_complete && !m_editsPending.isActive(); }
    /// True between an edit and the next turn of the event loop, where the matches follow it.
    bool hasPendingEdits() const { return m_editsPending.isActive(); }
    /// Brings the matches up to date with the edits made since the last turn of the event loop
    /// now, rather than at its next turn (before painting them); does nothing when there are
    /// none.
    void applyPendingEdits();
    /// Counts the rest of the note at once (before Replace All, and in tests).
    void completeNow();
    /// The 0-based number of \a match among all matches; nothing when it is not one of them or
    /// the count has not reached it yet.
    std::optional<std::int64_t> indexOf(TextRange match) const;

    /// The next match at or after \a from, else the first one in the note (\a wrapped is set).
    std::optional<TextRange> next(std::int64_t from, bool *wrapped = nullptr) const;
    /// The last match ending at or before \a before, else the last in the note (\a wrapped set).
    std::optional<TextRange> previous(std::int64_t before, bool *wrapped = nullptr) const;

Q_SIGNALS:
    /// After each slice of the count, when a query starts it again and once after edits. Only
    /// the matches that overlap [\a from, \a to) of the current text may have changed (a new
    /// count passes the whole text).
    void matchesChanged(qint64 from, qint64 to);

private:
    // One edit as the document reported it, clamped to the text: at `position`, `removed` units
    // were replaced by `added`.
    struct Edit {
        std::int64_t position;
        std::int64_t removed;
        std::int64_t added;
    };
    void restart();
    void noteEdit(qint64 position, qint64 removed, qint64 added);
    void applyEdits();
    // Moves \a range of the text before \a edit to where it lies after it, widened over the
    // edit's new text when the two overlap.
    static void followEdit(TextRange &range, const Edit &edit);
    // Adds the matches starting in \a window; returns the span from the first to the end of the
    // last (empty when none).
    TextRange rescan(TextRange window);
    void scanSlice();
    // Scans from m_scanned for at most \a budget ms (a negative budget: to the end).
    void scan(qint64 budget);

    NoteEditorController &m_editor;
    TextMatcher m_matcher{QString(), {}};
    MatchList m_matches;
    std::int64_t m_scanned = 0;
    bool m_complete = true;
    bool m_selfOverlapping = false;
    QTimer m_slices;
    // Edits since the last turn of the event loop, applied together; too many: count again.
    std::vector<Edit> m_edits;
    bool m_restartAfterEdits = false;
    std::int64_t m_length = 0;
    QTimer m_editsPending;
};

} // namespace tavrinol
