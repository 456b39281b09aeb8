// TimedTextView: soft line breaks, file-only drops and undo routed to the note's undo stack.
#include "tavrinol/editor/TimedTextView.h"

#include "LinePieces.h"

#include "tavrinol/editor/NoteClipboard.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <vector>

namespace tavrinol {

namespace {

// The first local file among the URLs a drag carries; empty when there is none.
QUrl firstFileUrl(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url;
    }
    return {};
}

// False for a key that cannot be Cut, Undo or Redo under the platform's bindings, nor one of the
// undo keys undoKey() adds: typing a character would otherwise build those binding lists five
// times per key. QKeyEvent::matches() compares the key combination without the keypad and
// group-switch modifiers to the single-key sequences of the bindings, and so does this.
bool mayBeCommandKey(const QKeyEvent *event)
{
    static const QSet<int> commandKeys = [] {
        QSet<int> keys;
        for (const QKeySequence::StandardKey standard :
             {QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo}) {
            for (const QKeySequence &sequence : QKeySequence::keyBindings(standard)) {
                if (sequence.count() == 1)
                    keys.insert(sequence[0].toCombined());
            }
        }
        return keys;
    }();
    const Qt::KeyboardModifiers held =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    return commandKeys.contains(QKeyCombination(held, Qt::Key(event->key())).toCombined());
}

// Where Qt's word step from the caret of \a cursor ends, when the word may reach over joins into
// other pieces: the step is taken in a copy of the pieces around the caret, at least
// `wordWindow` units on each side where the line has them, put together without their joins.
int wordStepAcrossPieces(const QTextCursor &cursor, bool back)
{
    constexpr int wordWindow = 4096;
    const QTextBlock block = cursor.block();
    QTextBlock first = block;
    for (int before = 0; before < wordWindow && LinePieces::isContinuation(first);) {
        first = first.previous();
        before += first.length() - 1;
    }
    QTextBlock last = block;
    for (int after = 0; after < wordWindow && LinePieces::isContinuation(last.next());) {
        last = last.next();
        after += last.length() - 1;
    }
    QString text;
    std::vector<QTextBlock> pieces;
    int caret = 0;
    for (QTextBlock piece = first;; piece = piece.next()) {
        if (piece == block)
            caret = static_cast<int>(text.size()) + cursor.positionInBlock();
        pieces.push_back(piece);
        text += piece.text();
        if (piece == last)
            break;
    }
    QTextDocument copy;
    copy.setPlainText(text);
    QTextCursor step(&copy);
    step.setPosition(caret);
    step.movePosition(back ? QTextCursor::PreviousWord : QTextCursor::NextWord);
    // Back from an offset in the copy to the document: the piece that holds it, the earlier at
    // a join when going back, the later going forward.
    int offset = step.position();
    for (const QTextBlock &piece : pieces) {
        const int length = piece.length() - 1;
        if (offset < length || (offset == length && (back || piece == last)))
            return piece.position() + offset;
        offset -= length;
    }
    return last.position() + last.length() - 1;
}

} // namespace

TimedTextView::TimedTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setAcceptDrops(true);
}

void TimedTextView::insertSoftLineBreak()
{
    if (isReadOnly())
        return;
    textCursor().insertText(QString(QChar(softLineBreak)));
    ensureCursorVisible();
}

QTextBlock TimedTextView::topVisibleBlock() const
{
    return firstVisibleBlock();
}

QRectF TimedTextView::blockGeometry(const QTextBlock &block) const
{
    return blockBoundingGeometry(block).translated(contentOffset());
}

bool TimedTextView::isSoftBreakKey(const QKeyEvent *event)
{
    // The keypad's Enter carries Qt::KeypadModifier; it is not a modifier the user holds.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return returnKey && held == Qt::ControlModifier;
}

TimedTextView::UndoKey TimedTextView::undoKey(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo))
        return UndoKey::undo;
    if (event->matches(QKeySequence::Redo))
        return UndoKey::redo;
    // Both common redo keys, whatever the platform theme binds to QKeySequence::Redo.
    const QKeyCombination combination = event->keyCombination();
    const Qt::KeyboardModifiers held = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    if (combination.key() == Qt::Key_Z && held == (Qt::ControlModifier | Qt::ShiftModifier))
        return UndoKey::redo;
    if (combination.key() == Qt::Key_Y && held == Qt::ControlModifier)
        return UndoKey::redo;
    return UndoKey::none;
}

QUndoStack *TimedTextView::undoStack() const
{
    return undoStackProvider ? undoStackProvider() : nullptr;
}

bool TimedTextView::event(QEvent *event)
{
    // Claim our keys before window shortcuts can take them while the view has focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (mayBeCommandKey(key) &&
            (isSoftBreakKey(key) || (!isReadOnly() && undoKey(key) != UndoKey::none))) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool TimedTextView::keyCrossesPieces(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete && key != Qt::Key_Home &&
        key != Qt::Key_End && key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    if (!LinePieces::isContinuation(block) && !LinePieces::isContinuation(block.next()))
        return false;
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        if (held & ~Qt::ShiftModifier)
            return false;
        // The note line's start or end, not the piece's.
        const QTextBlock target = key == Qt::Key_Home ? LinePieces::lineStartBlock(block)
                                                      : LinePieces::lineEndBlock(block);
        const int position =
            key == Qt::Key_Home ? target.position() : target.position() + target.length() - 1;
        cursor.setPosition(position, held & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                              : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !(held & ~Qt::ShiftModifier)) {
        // Both sides of a join are one place in the note: one press steps over it and a unit.
        const auto mode =
            held & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        const bool back = key == Qt::Key_Left;
        if (back ? !(cursor.atBlockStart() && LinePieces::isContinuation(block))
                 : !(cursor.atBlockEnd() && LinePieces::isContinuation(block.next())))
            return false;
        cursor.setPosition(cursor.position() + (back ? -1 : 1), mode);
        cursor.movePosition(back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                            mode);
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
        (held & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        // Qt's word step ends at a piece's edge, and from there goes only over the join.
        const bool back = key == Qt::Key_Left;
        if (back ? cursor.atBlockStart() && !LinePieces::isContinuation(block)
                 : cursor.atBlockEnd() && !LinePieces::isContinuation(block.next()))
            return false;
        cursor.setPosition(wordStepAcrossPieces(cursor, back), held & Qt::ShiftModifier
                                                                   ? QTextCursor::KeepAnchor
                                                                   : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    if (cursor.hasSelection() || isReadOnly())
        return false;
    // Qt's word step ends at a piece's edge; in the note the word may go on beyond it.
    if (event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfWord)) {
        const bool back = event->matches(QKeySequence::DeleteStartOfWord);
        // At the line's own start or end Qt's step takes the line break, as on any line.
        if (back ? cursor.atBlockStart() && !LinePieces::isContinuation(block)
                 : cursor.atBlockEnd() && !LinePieces::isContinuation(block.next()))
            return false;
        cursor.setPosition(wordStepAcrossPieces(cursor, back), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    if (held != Qt::NoModifier)
        return false;
    // Removing a join would change nothing in the note: the unit beyond it goes instead.
    if (key == Qt::Key_Backspace && cursor.atBlockStart() && LinePieces::isContinuation(block)) {
        while (cursor.atBlockStart() && LinePieces::isContinuation(cursor.block()))
            cursor.setPosition(cursor.position() - 1);
        cursor.deletePreviousChar();
    } else if (key == Qt::Key_Delete && cursor.atBlockEnd() &&
               LinePieces::isContinuation(block.next())) {
        while (cursor.atBlockEnd() && LinePieces::isContinuation(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1);
        cursor.deleteChar();
    } else {
        return false;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void TimedTextView::keyPressEvent(QKeyEvent *event)
{
    if (keyCrossesPieces(event)) {
        event->accept();
        return;
    }
    if (!mayBeCommandKey(event)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (isSoftBreakKey(event)) {
        insertSoftLineBreak();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut) && cutHandler) {
        if (!isReadOnly())
            cutHandler();
        event->accept();
        return;
    }
    if (const UndoKey key = undoKey(event); key != UndoKey::none) {
        if (QUndoStack *stack = undoStack(); stack && !isReadOnly()) {
            if (key == UndoKey::undo)
                stack->undo();
            else
                stack->redo();
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TimedTextView::paintEvent(QPaintEvent *event)
{
    if (paintBehindText)
        paintBehindText(event->rect());
    QPlainTextEdit::paintEvent(event);
}

void TimedTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard entries act on the document's own undo, which is off: point them at ours.
    QUndoStack *stack = undoStack();
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-cut") && cutHandler) {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] {
                if (cutHandler)
                    cutHandler();
            });
            continue;
        }
        const bool isUndo = action->objectName() == QLatin1String("edit-undo");
        const bool isRedo = action->objectName() == QLatin1String("edit-redo");
        if (!isUndo && !isRedo)
            continue;
        action->disconnect();
        const bool available =
            stack && !isReadOnly() && (isUndo ? stack->canUndo() : stack->canRedo());
        action->setEnabled(available);
        if (stack) {
            connect(action, &QAction::triggered, stack, [stack, isUndo] {
                if (isUndo)
                    stack->undo();
                else
                    stack->redo();
            });
        }
    }
    if (extendContextMenu)
        extendContextMenu(menu);
    menu->popup(event->globalPos());
}

void TimedTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (firstFileUrl(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TimedTextView::dragMoveEvent(QDragMoveEvent *event)
{
    // Not the base class: it would move the caret and accept text.
    if (firstFileUrl(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TimedTextView::dropEvent(QDropEvent *event)
{
    const QUrl url = firstFileUrl(event->mimeData());
    if (url.isEmpty()) {
        event->ignore();
        return;
    }
    if (onFileDrop)
        onFileDrop(url);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool TimedTextView::isOwnData(const QMimeData *data) const
{
    return data && data == m_ownData.data();
}

QMimeData *TimedTextView::createMimeDataFromSelection() const
{
    QMimeData *data = selectionMimeData ? selectionMimeData() : nullptr;
    if (!data)
        data = QPlainTextEdit::createMimeDataFromSelection();
    m_ownData = data;
    return data;
}

bool TimedTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source && (source->hasText() || source->hasFormat(NoteClipboard::mimeType()));
}

void TimedTextView::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    const std::optional<std::u16string> text = NoteClipboard::pastedText(source);
    if (!text)
        return;
    textCursor().insertText(QString::fromStdU16String(*text));
    ensureCursorVisible();
}

} // namespace tavrinol
