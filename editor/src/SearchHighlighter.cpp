// SearchHighlighter: the visible matches of a search, painted behind the text.
#include "tavrinol/editor/SearchHighlighter.h"

#include "tavrinol/editor/NoteEditorController.h"

#include "tavrinol/editor/ColourContrast.h"
#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tavrinol {

namespace {

// \a top over \a bottom with \a percent of \a top.
QColor blend(const QColor &top, const QColor &bottom, int percent)
{
    const auto mix = [percent](int a, int b) { return (a * percent + b * (100 - percent)) / 100; };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

// A visible block, its text with its separator (finding a block's position takes a walk of
// the document's tree), its layout rectangle in the viewport and the viewport's width.
struct VisibleBlock {
    QTextBlock block;
    TextRange text;
    QRectF rect;
    qreal viewportWidth;
    // For each line of the block wider than the viewport (an unwrapped long line), once asked:
    // the part of its text the viewport shows.
    mutable std::vector<std::optional<std::pair<int, int>>> shown;

    // The first and last text positions of \a line that the viewport shows, a unit more on each
    // side for glyphs it cuts; \a originX is where the block's layout starts in the viewport.
    std::pair<int, int> shownPart(const QTextLine &line, qreal originX) const
    {
        const auto number = static_cast<std::size_t>(line.lineNumber());
        if (shown.size() <= number)
            shown.resize(number + 1);
        if (!shown[number]) {
            // Right-to-left text runs the other way.
            const int a = line.xToCursor(-originX);
            const int b = line.xToCursor(viewportWidth - originX);
            shown[number] = {std::max(std::min(a, b) - 1, line.textStart()),
                             std::min(std::max(a, b) + 1, line.textStart() + line.textLength())};
        }
        return *shown[number];
    }
};

// Matches lie at note positions: a block of a long line shown in pieces starts later in the
// document than in the note.
VisibleBlock visibleBlock(const NoteEditorController &editor, const QTextBlock &block,
                          const QRectF &rect, qreal viewportWidth)
{
    return {
        block, {editor.notePosition(block.position()), block.length()}, rect, viewportWidth, {}};
}

// Adds the rectangles that the part of \a match inside \a visible covers, one per line of the
// block's layout, to \a rects.
void addMatchRects(const VisibleBlock &visible, TextRange match, std::vector<QRectF> &rects)
{
    const QTextLayout *layout = visible.block.layout();
    if (!layout)
        return;
    const QRectF &blockRect = visible.rect;
    // The block's text, without its separator.
    const std::int64_t blockStart = visible.text.location;
    const std::int64_t length = visible.text.length - 1;
    const auto from =
        static_cast<int>(std::clamp<std::int64_t>(match.location - blockStart, 0, length));
    const auto to = static_cast<int>(std::clamp<std::int64_t>(match.end() - blockStart, 0, length));
    if (to <= from)
        return;
    const QPointF origin = blockRect.topLeft() + layout->position();
    const QTextLine first = layout->lineForTextPosition(from);
    if (!first.isValid())
        return;
    for (int number = first.lineNumber(); number < layout->lineCount(); ++number) {
        const QTextLine line = layout->lineAt(number);
        const int lineStart = line.textStart();
        if (lineStart >= to)
            break;
        const int start = std::max(from, lineStart);
        const int end = std::min(to, lineStart + line.textLength());
        if (end <= start)
            continue;
        // A line wider than the viewport may hold a million matches, and finding where each is
        // takes a walk along the line: only those that reach into the part shown are placed.
        if (line.naturalTextWidth() > visible.viewportWidth) {
            const auto [shownStart, shownEnd] = visible.shownPart(line, origin.x());
            if (end < shownStart || start > shownEnd)
                continue;
        }
        // In right-to-left text the end lies left of the start.
        const qreal x1 = line.cursorToX(start);
        const qreal x2 = line.cursorToX(end);
        // Kept inside the block, so that a repaint of the block covers all of it.
        rects.push_back(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height())
                            .translated(origin) &
                        blockRect);
    }
}

} // namespace

SearchHighlighter::SearchHighlighter(NoteSearch &search, TimedTextView *view, QObject *parent)
    : QObject(parent), m_search(search), m_view(view)
{
    connect(&search, &NoteSearch::matchesChanged, this, &SearchHighlighter::repaintMatches);
}

SearchHighlighter::~SearchHighlighter()
{
    setEnabled(false);
}

void SearchHighlighter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!m_view)
        return;
    if (enabled)
        m_view->paintBehindText = [this](const QRect &dirty) { paint(dirty); };
    else
        m_view->paintBehindText = nullptr;
    m_view->viewport()->update();
}

QColor SearchHighlighter::matchColour(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::Text);
    // Strong enough to stand out from the base, weaker where the text on it would not read.
    int percent = 35;
    while (percent > 10 && contrastRatio(text, blend(highlight, base, percent)) < 4.5)
        percent -= 5;
    return blend(highlight, base, percent);
}

void SearchHighlighter::forEachVisibleBlock(qreal bottom, const BlockVisitor &visit) const
{
    // As the view paints: from the top visible block down, each block's layout rectangle below
    // the one before.
    QTextBlock block = m_view->topVisibleBlock();
    QPointF offset = m_view->visibleOffset();
    while (block.isValid() && offset.y() <= bottom) {
        const QRectF rect = m_view->blockLayoutRect(block).translated(offset);
        if (block.isVisible() && !visit(block, rect))
            return;
        offset.ry() += rect.height();
        block = block.next();
    }
}

int SearchHighlighter::shownCount() const
{
    if (!m_enabled || !m_view)
        return 0;
    std::int64_t from = -1;
    std::int64_t to = 0;
    forEachVisibleBlock(m_view->viewport()->height(), [&](const QTextBlock &block, const QRectF &) {
        const std::int64_t start = m_search.editor().notePosition(block.position());
        if (from < 0)
            from = start;
        to = start + block.length();
        return true;
    });
    int count = 0;
    if (from >= 0)
        m_search.forEachMatch(from, to, [&](TextRange) { ++count; });
    return count;
}

std::vector<QRectF> SearchHighlighter::matchRects(TextRange match) const
{
    std::vector<QRectF> rects;
    if (!m_view)
        return rects;
    forEachVisibleBlock(
        m_view->viewport()->height(), [&](const QTextBlock &block, const QRectF &rect) {
            const VisibleBlock visible =
                visibleBlock(m_search.editor(), block, rect, m_view->viewport()->width());
            if (visible.text.location >= match.end())
                return false;
            addMatchRects(visible, match, rects);
            return true;
        });
    return rects;
}

void SearchHighlighter::paint(const QRect &dirty)
{
    std::vector<VisibleBlock> blocks;
    forEachVisibleBlock(dirty.bottom() + 1, [&](const QTextBlock &block, const QRectF &rect) {
        if (rect.bottom() >= dirty.top())
            blocks.push_back(
                visibleBlock(m_search.editor(), block, rect, m_view->viewport()->width()));
        return true;
    });
    if (blocks.empty())
        return;
    const std::int64_t from = blocks.front().text.location;
    const std::int64_t to = blocks.back().text.end();

    // The matches behind an edit move at the next turn of the event loop. A paint that comes
    // first brings them up to date, so that it never shows them where they were; what changes
    // within the blocks it paints whole needs no paint of its own.
    const QRect viewport = m_view->viewport()->rect();
    m_painting = dirty;
    if (dirty.left() <= viewport.left() && dirty.right() >= viewport.right()) {
        const auto whole = [&](const VisibleBlock &painted) {
            return painted.rect.top() >= dirty.top() && painted.rect.bottom() <= dirty.bottom() + 1;
        };
        const auto first = std::find_if(blocks.begin(), blocks.end(), whole);
        const auto last = std::find_if_not(first, blocks.end(), whole);
        if (first != last)
            m_paintingText = {first->text.location, (last - 1)->text.end() - first->text.location};
    }
    m_search.applyPendingEdits();
    m_painting = QRect();
    m_paintingText = {};
    if (m_search.matchCount() == 0)
        return;

    std::vector<QRectF> rects;
    std::size_t index = 0;
    m_search.forEachMatch(from, to, [&](TextRange match) {
        // Matches come in text order: the block of this one is at or after the last one's.
        while (index < blocks.size() && blocks[index].text.end() <= match.location)
            ++index;
        for (std::size_t i = index; i < blocks.size() && blocks[i].text.location < match.end(); ++i)
            addMatchRects(blocks[i], match, rects);
    });
    if (rects.empty())
        return;
    QPainter painter(m_view->viewport());
    const QColor colour = cachedMatchColour();
    for (const QRectF &rect : rects)
        painter.fillRect(rect, colour);
}

QColor SearchHighlighter::cachedMatchColour()
{
    const QPalette &palette = m_view->palette();
    if (palette.cacheKey() != m_colourKey) {
        m_colourKey = palette.cacheKey();
        m_colour = matchColour(palette);
    }
    return m_colour;
}

void SearchHighlighter::repaintMatches(qint64 from, qint64 to)
{
    if (!m_enabled || !m_view)
        return;
    if (from >= to || (from >= m_paintingText.location && to <= m_paintingText.end()))
        return;
    // Only visible blocks are painted; of those, the ones the changed matches lie in.
    QWidget *viewport = m_view->viewport();
    QRegion region;
    forEachVisibleBlock(viewport->height(), [&](const QTextBlock &block, const QRectF &rect) {
        const std::int64_t start = m_search.editor().notePosition(block.position());
        if (start >= to)
            return false;
        if (start + block.length() > from)
            region += QRectF(0, rect.top(), viewport->width(), rect.height()).toAlignedRect();
        return true;
    });
    // A paint under way has already painted what changed inside it.
    region -= m_painting;
    if (!region.isEmpty())
        viewport->update(region);
}

} // namespace tavrinol
