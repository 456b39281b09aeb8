// NoteSearch: the sliced count of a phrase's matches and the moves to the next and previous one.
#include "tavrinol/editor/NoteSearch.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QTextDocument>

#include <algorithm>

namespace tavrinol {

namespace {

// Units scanned between two looks at the clock.
constexpr std::int64_t stepLength = 256 * 1024;

} // namespace

NoteSearch::NoteSearch(NoteEditorController &editor, QObject *parent)
    : QObject(parent), m_editor(editor)
{
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &NoteSearch::scanSlice);
    // Any edit, undo or redo may add or remove matches anywhere after it: count again.
    connect(editor.document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (!m_matcher.phrase().isEmpty())
            restart();
    });
}

void NoteSearch::setQuery(const QString &phrase, SearchOptions options)
{
    m_matcher = TextMatcher(phrase, options);
    restart();
}

void NoteSearch::restart()
{
    m_matches.clear();
    m_scanned = 0;
    m_complete = m_matcher.phrase().isEmpty();
    if (m_complete)
        m_slices.stop();
    else
        m_slices.start();
    Q_EMIT matchesChanged();
}

void NoteSearch::scanSlice()
{
    scan(sliceBudget);
    if (!m_complete)
        m_slices.start();
    Q_EMIT matchesChanged();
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
                                          m_matches.push_back(match);
                                          return true;
                                      });
    }
    m_complete = m_scanned >= length;
}

void NoteSearch::completeNow()
{
    if (m_complete)
        return;
    m_slices.stop();
    scan(-1);
    Q_EMIT matchesChanged();
}

std::optional<std::int64_t> NoteSearch::indexOf(TextRange match) const
{
    const auto found = std::lower_bound(
        m_matches.begin(), m_matches.end(), match,
        [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    if (found == m_matches.end() || *found != match)
        return std::nullopt;
    return found - m_matches.begin();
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
