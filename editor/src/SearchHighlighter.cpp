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
    if (!m_view)
        return;
    if (!m_enabled || m_search.matches().empty()) {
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

    const std::vector<TextRange> &matches = m_search.matches();
    const auto begin = std::lower_bound(
        matches.begin(), matches.end(), range.location,
        [](const TextRange &match, std::int64_t position) { return match.end() <= position; });
    QColor colour = m_view->palette().color(QPalette::Highlight);
    colour.setAlphaF(0.35);
    QTextCharFormat format;
    format.setBackground(colour);
    QList<QTextEdit::ExtraSelection> selections;
    for (auto match = begin; match != matches.end() && match->location < range.end(); ++match) {
        QTextCursor cursor(m_view->document());
        cursor.setPosition(static_cast<int>(match->location));
        cursor.setPosition(static_cast<int>(match->end()), QTextCursor::KeepAnchor);
        selections.append({cursor, format});
    }
    m_shown = static_cast<int>(selections.size());
    m_view->setExtraSelections(selections);
}

} // namespace tavrinol
