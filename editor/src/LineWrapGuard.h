// LineWrapGuard: turns the text view's line wrapping off while a line is too long to wrap.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class QPlainTextEdit;
class QTextDocument;

namespace tavrinol {

/// Qt's line breaking takes time quadratic in the length of a paragraph it cannot break (one
/// 200,000-unit word takes seconds, ten million units never finish), whatever the wrap mode. So
/// while the document holds a block longer than `longBlock` units the view does not wrap (it
/// scrolls sideways), and it wraps to its width again once no such block is left. Edits are
/// checked where they land; a removal is followed by one deferred look over all blocks.
class LineWrapGuard final : public QObject {
public:
    /// Blocks longer than this turn wrapping off.
    static constexpr int longBlock = 20000;

    /// Watches \a document (which outlives the guard) as shown by \a view.
    LineWrapGuard(const QTextDocument &document, QPlainTextEdit *view, QObject *parent);

    /// True when one of \a lines is longer than `longBlock` units. Reads only \a lines, so it may
    /// run on any thread.
    static bool holdsLongLine(const std::vector<NoteSnapshot::Line> &lines);
    /// Before lines are given to the document: sets the mode they need (\a holdsLongLine, from
    /// holdsLongLine() of those lines), so that no layout of a long line is ever attempted with
    /// wrapping.
    void prepareLoad(bool holdsLongLine);
    /// After the document was given the lines: wraps again if no block turned out long.
    void finishLoad();
    /// From QTextDocument::contentsChange, before Qt lays out the changed blocks.
    void noteChange(int position, int removed, int added);
    /// True while wrapping is off for a long block.
    bool isUnwrapped() const { return m_unwrapped; }

private:
    bool holdsLongBlock(int from, int to) const;
    void setUnwrapped(bool unwrapped);

    const QTextDocument &m_document;
    QPointer<QPlainTextEdit> m_view;
    QTimer m_rescan;
    bool m_unwrapped = false;
};

} // namespace tavrinol
