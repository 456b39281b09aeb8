// SearchHighlighter: paints the matches of a NoteSearch behind the visible text.
#pragma once

#include "tavrinol/TextRange.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class QPalette;
class QTextBlock;

namespace tavrinol {

class NoteSearch;
class TimedTextView;

/// Shows every match of a search as a band of colour behind its text while enabled. A note may
/// hold hundreds of thousands of matches, so nothing is kept per match: each paint of the view
/// looks up the matches of the blocks it paints and fills their rectangles before the text is
/// drawn. An edit costs nothing beyond the repaint of its own lines, which Qt makes anyway;
/// when the matches change elsewhere (a count in progress, a new phrase), only the visible
/// blocks they lie in are painted again.
class SearchHighlighter final : public QObject {
    Q_OBJECT
public:
    /// Highlights \a search's matches in \a view while enabled; starts disabled.
    SearchHighlighter(NoteSearch &search, TimedTextView *view, QObject *parent = nullptr);
    ~SearchHighlighter() override;

    /// Shows (true) or clears (false) the highlights.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// The number of matches in the visible part of the text, which are the ones highlighted
    /// while enabled; 0 when disabled.
    int shownCount() const;
    /// Where \a match lies in the view, in viewport coordinates: one rectangle per line of the
    /// view it covers, empty when it lies outside the visible blocks.
    std::vector<QRectF> matchRects(TextRange match) const;

    /// The colour matches are painted in: the palette's highlight blended into its base, no
    /// stronger than keeps the text on it at a contrast of 4.5:1 or more.
    static QColor matchColour(const QPalette &palette);

private:
    // A visible block and its layout rectangle in the viewport.
    using BlockVisitor = std::function<bool(const QTextBlock &, const QRectF &)>;
    // Calls \a visit for each visible block from the top, until it returns false or the blocks
    // pass \a bottom.
    void forEachVisibleBlock(qreal bottom, const BlockVisitor &visit) const;
    void paint(const QRect &dirty);
    // matchColour() of the view's palette, worked out again when the palette changes.
    QColor cachedMatchColour();
    void repaintMatches(qint64 from, qint64 to);

    NoteSearch &m_search;
    QPointer<TimedTextView> m_view;
    bool m_enabled = false;
    // While a paint is under way, the rectangle it paints and the text of the blocks it paints
    // whole: matches that change there need no further paint.
    QRect m_painting;
    TextRange m_paintingText{0, 0};
    qint64 m_colourKey = -1;
    QColor m_colour;
};

} // namespace tavrinol
