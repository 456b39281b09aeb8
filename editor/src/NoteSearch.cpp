// NoteSearch: the sliced count of a phrase's matches and the moves to the next and previous one.
#include "tavrinol/editor/NoteSearch.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace tavrinol {

namespace {

// Units scanned between two looks at the clock.
constexpr std::int64_t stepLength = 256 * 1024;
// More edits than this in one turn of the event loop (Replace All, its undo): count again.
constexpr std::size_t maxEditsApplied = 16;

// True when a proper prefix of \a phrase equals its suffix in the matcher's case rule: two
// matches could then overlap, and which ones count depends on where the scan starts.
bool canOverlapItself(const QString &phrase, Qt::CaseSensitivity sensitivity)
{
    for (qsizetype length = 1; length < phrase.size(); ++length)
        if (QStringView(phrase).left(length).compare(QStringView(phrase).right(length),
                                                     sensitivity) == 0)
            return true;
    return false;
}

} // namespace

NoteSearch::NoteSearch(NoteEditorController &editor, QObject *parent)
    : QObject(parent), m_editor(editor)
{
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &NoteSearch::scanSlice);
    m_editsPending.setSingleShot(true);
    m_editsPending.setInterval(0);
    connect(&m_editsPending, &QTimer::timeout, this, &NoteSearch::applyEdits);
    connect(&editor, &NoteEditorController::noteTextChange, this, &NoteSearch::noteEdit);
}

void NoteSearch::setQuery(const QString &phrase, SearchOptions options)
{
    m_matcher = TextMatcher(phrase, options);
    restart();
}

void NoteSearch::restart()
{
    m_edits.clear();
    m_restartAfterEdits = false;
    m_editsPending.stop();
    m_length = m_editor.text().length();
    m_selfOverlapping =
        canOverlapItself(m_matcher.phrase(),
                         m_matcher.options().matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    m_matches.clear();
    m_scanned = 0;
    m_complete = m_matcher.phrase().isEmpty();
    if (m_complete)
        m_slices.stop();
    else
        m_slices.start();
    Q_EMIT matchesChanged(0, std::numeric_limits<qint64>::max());
}

void NoteSearch::noteEdit(qint64 position, qint64, qint64 added)
{
    if (m_matcher.phrase().isEmpty())
        return;
    // The counts may include the document's final separator: derive them from the lengths.
    const std::int64_t length = m_editor.text().length();
    const std::int64_t delta = length - m_length;
    m_length = length;
    const std::int64_t inserted = std::clamp<std::int64_t>(added, 0, length - position);
    const std::int64_t taken = inserted - delta;
    if (!m_complete || m_selfOverlapping || taken < 0 || position < 0 ||
        m_edits.size() >= maxEditsApplied)
        m_restartAfterEdits = true;
    else
        m_edits.push_back({position, taken, inserted});
    m_editsPending.start();
}

void NoteSearch::applyEdits()
{
    if (m_restartAfterEdits) {
        restart();
        return;
    }
    const auto phraseLength = static_cast<std::int64_t>(m_matcher.phrase().size());
    // Windows of the final text where matches may have appeared, and the spans where matches
    // went; both kept in step with later edits.
    std::vector<TextRange> windows;
    std::vector<TextRange> changed;
    for (const Edit &edit : m_edits) {
        const std::int64_t end = edit.position + edit.removed;
        // A match touching the edit, even by a unit (a word may have grown onto it), goes.
        TextRange erased = m_matches.eraseTouching(edit.position - 1, end + 1);
        m_matches.shift(end, edit.added - edit.removed);
        for (TextRange &window : windows)
            followEdit(window, edit);
        for (TextRange &span : changed)
            followEdit(span, edit);
        if (erased.length > 0) {
            followEdit(erased, edit);
            changed.push_back(erased);
        }
        const std::int64_t from = std::max<std::int64_t>(0, edit.position - phraseLength);
        windows.push_back({from, edit.position + edit.added + 1 - from});
    }
    m_edits.clear();
    for (const TextRange &window : windows)
        if (const TextRange found = rescan(window); found.length > 0)
            changed.push_back(found);
    std::int64_t changedFrom = changed.empty() ? 0 : changed.front().location;
    std::int64_t changedTo = changedFrom;
    for (const TextRange &span : changed) {
        changedFrom = std::min(changedFrom, span.location);
        changedTo = std::max(changedTo, span.end());
    }
    Q_EMIT matchesChanged(changedFrom, changedTo);
}

void NoteSearch::followEdit(TextRange &range, const Edit &edit)
{
    const std::int64_t end = edit.position + edit.removed;
    if (range.location >= end) {
        range.location += edit.added - edit.removed;
    } else if (range.end() > edit.position) {
        // Overlapping the edit: it now spans the edit's new text too.
        const std::int64_t from = std::min(range.location, edit.position);
        const std::int64_t to =
            std::max(range.end() + edit.added - edit.removed, edit.position + edit.added);
        range = {from, to - from};
    }
}

void NoteSearch::applyPendingEdits()
{
    if (!m_editsPending.isActive())
        return;
    m_editsPending.stop();
    applyEdits();
}

TextRange NoteSearch::rescan(TextRange window)
{
    std::vector<TextRange> found;
    m_matcher.findAll(m_editor.text(), window.location, window.end(), [&](TextRange match) {
        found.push_back(match);
        return true;
    });
    for (const TextRange &match : found)
        m_matches.insert(match);
    if (found.empty())
        return {window.location, 0};
    return {found.front().location, found.back().end() - found.front().location};
}

void NoteSearch::scanSlice()
{
    const std::int64_t from = m_scanned;
    scan(sliceBudget);
    if (!m_complete)
        m_slices.start();
    Q_EMIT matchesChanged(from, m_scanned + m_matcher.phrase().size());
}

void NoteSearch::scan(qint64 budget)
{
    const TextSource &text = m_editor.text();
    const std::int64_t length = text.length();
    QElapsedTimer clock;
    clock.start();
    while (m_scanned < length && (budget < 0 || clock.elapsed() < budget)) {
        m_scanned = m_matcher.findAll(text, m_scanned, std::min(length, m_scanned + stepLength),
                                      [this](TextRange match) {
                                          m_matches.append(match);
                                          return true;
                                      });
    }
    m_complete = m_scanned >= length;
}

void NoteSearch::completeNow()
{
    applyPendingEdits();
    if (m_complete)
        return;
    const std::int64_t from = m_scanned;
    m_slices.stop();
    scan(-1);
    Q_EMIT matchesChanged(from, std::numeric_limits<qint64>::max());
}

std::optional<std::int64_t> NoteSearch::indexOf(TextRange match) const
{
    return m_matches.indexOf(match);
}

std::optional<TextRange> NoteSearch::next(std::int64_t from, bool *wrapped) const
{
    const TextSource &text = m_editor.text();
    if (wrapped)
        *wrapped = false;
    if (std::optional<TextRange> match = m_matcher.findForward(text, from))
        return match;
    std::optional<TextRange> first =
        m_matcher.findForward(text, 0, from + m_matcher.phrase().size());
    if (first && wrapped)
        *wrapped = true;
    return first;
}

std::optional<TextRange> NoteSearch::previous(std::int64_t before, bool *wrapped) const
{
    const TextSource &text = m_editor.text();
    if (wrapped)
        *wrapped = false;
    if (std::optional<TextRange> match = m_matcher.findBackward(text, before))
        return match;
    std::optional<TextRange> last = m_matcher.findBackward(text, text.length());
    if (last && wrapped)
        *wrapped = true;
    return last;
}

} // namespace tavrinol
