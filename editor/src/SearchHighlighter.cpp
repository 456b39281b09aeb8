// SearchHighlighter: extra selections for the visible matches of a search.
#include "tavrinol/editor/SearchHighlighter.h"

#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace tavrinol {

SearchHighlighter::SearchHighlighter(NoteSearch &search, TimedTextView *view, QObject *parent)
    : QObject(parent), m_search(search), m_view(view)
{
    connect(&search, &NoteSearch::matchesChanged, this, [this] { refresh(true); });
    if (!view)
        return;
    // Scrolling, resizing and rewrapping all come through updateRequest; refresh() only does
    // work when the visible range has moved, so a caret blink costs a block lookup.
    connect(view, &QPlainTextEdit::updateRequest, this, [this] { refresh(false); });
}

void SearchHighlighter::setEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh(true);
}

TextRange SearchHighlighter::visibleRange() const
{
    const QTextBlock first = m_view->topVisibleBlock();
    const int bottom = m_view->viewport()->height();
    QTextBlock block = first;
    qreal top = m_view->blockGeometry(first).top();
    QTextBlock last = first;
    while (block.isValid() && top <= bottom) {
        last = block;
        top += m_view->blockLayoutRect(block).height();
        block = block.next();
    }
    const std::int64_t from = first.position();
    const std::int64_t to = static_cast<std::int64_t>(last.position()) + last.length();
    return {from, to - from};
}

void SearchHighlighter::refresh(bool force)
{
    // Right after an edit the matches behind it have not moved yet; they will within this turn
    // of the event loop, and say so.
    if (!m_view || m_search.hasPendingEdits())
        return;
    if (!m_enabled || m_search.matchCount() == 0) {
        if (m_shown > 0 || force) {
            m_shown = 0;
            m_lastRange = {-1, 0};
            if (!m_view->extraSelections().isEmpty())
                m_view->setExtraSelections({});
        }
        return;
    }
    const TextRange range = visibleRange();
    if (!force && range == m_lastRange)
        return;
    m_lastRange = range;

    std::vector<TextRange> visible;
    m_search.forEachMatch(range.location, range.end(),
                          [&](TextRange match) { visible.push_back(match); });
    // The extra selections' cursors move with the text, so after an edit they usually mark the
    // visible matches already: giving them to the view again would repaint the whole viewport.
    const QList<QTextEdit::ExtraSelection> shown = m_view->extraSelections();
    if (static_cast<std::size_t>(shown.size()) == visible.size() &&
        std::equal(visible.begin(), visible.end(), shown.begin(),
                   [](const TextRange &match, const QTextEdit::ExtraSelection &selection) {
                       return selection.cursor.selectionStart() == match.location &&
                              selection.cursor.selectionEnd() == match.end();
                   })) {
        m_shown = static_cast<int>(shown.size());
        return;
    }
    QColor colour = m_view->palette().color(QPalette::Highlight);
    colour.setAlphaF(0.35f);
    QTextCharFormat format;
    format.setBackground(colour);
    QList<QTextEdit::ExtraSelection> selections;
    for (const TextRange &match : visible) {
        QTextCursor cursor(m_view->document());
        cursor.setPosition(static_cast<int>(match.location));
        cursor.setPosition(static_cast<int>(match.end()), QTextCursor::KeepAnchor);
        selections.append({cursor, format});
    }
    m_shown = static_cast<int>(selections.size());
    m_view->setExtraSelections(selections);
}

} // namespace tavrinol
