// LineWrapGuard: wrap mode from the longest block, followed through edits.
#include "LineWrapGuard.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tavrinol {

// Keeps one flag, m_unwrapped, in step with the document and hands it to the view as a wrap mode.
// A load sets the flag from the raw lines, then checks it against the real blocks. An edit scans
// just the blocks it covers and can turn wrapping off at once; turning it back on waits for the
// timer's scan of the whole document.
LineWrapGuard::LineWrapGuard(const QTextDocument &document, QPlainTextEdit *view, QObject *parent)
    : QObject(parent), m_document(document), m_view(view)
{
    // One look after a burst of deletions, not one per key.
    m_rescan.setSingleShot(true);
    // Each start() restarts a running timer, so the wait counts from the last deletion.
    m_rescan.setInterval(300);
    connect(&m_rescan, &QTimer::timeout, this, [this] {
        // characterCount() includes the final paragraph separator, hence the minus one.
        setUnwrapped(holdsLongBlock(0, std::max(m_document.characterCount() - 1, 0)));
    });
}

bool LineWrapGuard::holdsLongLine(const std::vector<NoteSnapshot::Line> &lines)
{
    // A block is never longer than the line it comes from.
    return std::any_of(lines.begin(), lines.end(), [](const NoteSnapshot::Line &line) {
        return line.text.size() > static_cast<std::size_t>(longBlock);
    });
}

void LineWrapGuard::prepareLoad(bool holdsLongLine)
{
    setUnwrapped(holdsLongLine);
}

void LineWrapGuard::finishLoad()
{
    if (m_unwrapped)
        setUnwrapped(holdsLongBlock(0, std::max(m_document.characterCount() - 1, 0)));
}

void LineWrapGuard::noteChange(int position, int removed, int added)
{
    // The end is inclusive: a line break inserted at 10 also checks the block now starting at 11.
    if (holdsLongBlock(position, position + added))
        setUnwrapped(true);
    else if (m_unwrapped && removed > 0)
        m_rescan.start();
}

bool LineWrapGuard::holdsLongBlock(int from, int to) const
{
    for (QTextBlock block = m_document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.length() > longBlock)
            return true;
    }
    return false;
}

void LineWrapGuard::setUnwrapped(bool unwrapped)
{
    // Set before the view check, so isUnwrapped() stays current after the view is destroyed.
    m_unwrapped = unwrapped;
    if (!m_view)
        return;
    const auto mode = unwrapped ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth;
    if (m_view->lineWrapMode() != mode)
        m_view->setLineWrapMode(mode);
}

} // namespace tavrinol
