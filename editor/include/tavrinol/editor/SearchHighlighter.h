// SearchHighlighter: marks the matches of a NoteSearch that lie in the visible part of the text.
#pragma once

#include "tavrinol/TextRange.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

namespace tavrinol {

class NoteSearch;
class TimedTextView;

/// Shows every match of a search as an extra selection of the text view, in the palette's
/// highlight colour, lighter than the selection. A note may hold hundreds of thousands of
/// matches, and the text view walks all of its extra selections for every block it paints, so
/// only the matches in (or just around) the visible part are given to it, again whenever the
/// view scrolls or resizes or the matches change.
class SearchHighlighter final : public QObject {
    Q_OBJECT
public:
    /// Highlights \a search's matches in \a view while enabled; starts disabled.
    SearchHighlighter(NoteSearch &search, TimedTextView *view, QObject *parent = nullptr);

    /// Shows (true) or clears (false) the highlights.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// The number of matches currently given to the view as extra selections.
    int shownCount() const { return m_shown; }

private:
    void refresh(bool force);
    TextRange visibleRange() const;

    NoteSearch &m_search;
    QPointer<TimedTextView> m_view;
    bool m_enabled = false;
    int m_shown = 0;
    TextRange m_lastRange{-1, 0};
};

} // namespace tavrinol
