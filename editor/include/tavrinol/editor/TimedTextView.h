// TimedTextView: the note's text view; soft line breaks on Ctrl+Return, file drops, stack undo.
#pragma once

#include "tavrinol/SoftLineBreak.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QUrl>

#include <functional>

class QMenu;
class QUndoStack;

namespace tavrinol {

/// A QPlainTextEdit that adds what a stamped note needs:
/// - Ctrl+Return and Ctrl+Enter (Ctrl alone) insert the soft line break U+2028 as a user edit, so
///   the text breaks visually while the line keeps its one stamp. Shift+Return does the same
///   through Qt's own handling. A read-only view consumes Ctrl+Return and inserts nothing.
/// - Only file URLs can be dropped; the first one goes to `onFileDrop`. Text drags are refused.
/// - Copy, cut and drags take their data from `selectionMimeData` (Qt's own would turn soft line
///   breaks into line feeds and no-break spaces into spaces); a paste inserts our own type's
///   exact text when the clipboard holds it, else its plain text, in the note's normal form.
/// - Undo and redo (keys and context menu) go to the stack that `undoStackProvider` returns,
///   because the document's own undo is off.
class TimedTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    /// The soft line break, U+2028 LINE SEPARATOR.
    static constexpr char16_t softLineBreak = tavrinol::softLineBreak;

    /// An empty view; `onFileDrop` and `undoStackProvider` are unset.
    explicit TimedTextView(QWidget *parent = nullptr);

    /// Receives the first local file of a drop, synchronously from the drop. May be empty.
    std::function<void(const QUrl &)> onFileDrop;
    /// Returns the stack that Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and the context menu act on; may be
    /// empty or return null, in which case they do nothing.
    std::function<QUndoStack *()> undoStackProvider;
    /// Given the context menu (Qt's standard items, undo and redo pointed at our stack) before it
    /// opens, to add the program's own items; may be empty.
    std::function<void(QMenu *)> extendContextMenu;

    /// Makes the clipboard data of the selection (for copy, cut and drags); when empty or
    /// returning null, Qt's own is used.
    std::function<QMimeData *()> selectionMimeData;
    /// Cuts the selection (Ctrl+X, Shift+Delete and the context menu's Cut); when empty, Qt's
    /// own cut runs.
    std::function<void()> cutHandler;
    /// Asked first with every paste's text: true when it took the paste to apply later (the note
    /// is still loading), so the view inserts nothing now. May be empty.
    std::function<bool(const QString &text)> pasteHolder;
    /// Called at the start of every paint of the viewport, before the text is drawn, with the
    /// rectangle being painted: what it paints on the viewport lies behind the text. May be
    /// empty.
    std::function<void(const QRect &)> paintBehindText;
    /// True when \a data is the data this view made for its latest copy, cut or drag: a drag
    /// carrying it started in this text.
    bool isOwnData(const QMimeData *data) const;

    /// Replaces the selection with U+2028 as a user edit; does nothing when read-only.
    void insertSoftLineBreak();

    /// The first block at least partly inside the viewport.
    QTextBlock topVisibleBlock() const;
    /// \a block's bounding rectangle in viewport coordinates (y grows downwards, follows
    /// scrolling).
    QRectF blockGeometry(const QTextBlock &block) const;
    /// \a block's own rectangle from the layout, at y 0 (its height is what the blocks below it
    /// move down by). Walking down from topVisibleBlock() and adding these heights to an offset
    /// that starts at 0 gives blockGeometry() without its walk from the top for every block.
    QRectF blockLayoutRect(const QTextBlock &block) const { return blockBoundingRect(block); }
    /// Where the top visible block's layout rectangle lies in the viewport.
    QPointF visibleOffset() const { return contentOffset(); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    enum class UndoKey { none, undo, redo };
    static bool isSoftBreakKey(const QKeyEvent *event);
    static UndoKey undoKey(const QKeyEvent *event);
    QUndoStack *undoStack() const;
    // Home, End, Left, Right, Backspace and Delete where a long line is shown in pieces
    // (LinePieces): they act on the note line, as on any other line. False when the key is not
    // one of those there.
    bool keyCrossesPieces(QKeyEvent *event);

    mutable QPointer<QMimeData> m_ownData;
};

} // namespace tavrinol
