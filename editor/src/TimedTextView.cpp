// TimedTextView: soft line breaks, file-only drops and undo routed to the note's undo stack.
#include "tavrinol/editor/TimedTextView.h"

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
#include <QUndoStack>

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

void TimedTextView::keyPressEvent(QKeyEvent *event)
{
    // The Linefeed key, which tools that type for the user (xdotool, dictation programs) send
    // for a line feed, ends the line as Return does: left to Qt it inserts nothing, and the two
    // lines it should part run together.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter &&
        event->text() == QLatin1String("\n")) {
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, event->modifiers(),
                            QStringLiteral("\r"), event->isAutoRepeat());
        keyPressEvent(&returnKey);
        event->setAccepted(returnKey.isAccepted());
        return;
    }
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
    const std::optional<std::u16string> text = NoteClipboard::pastedText(source);
    if (!text)
        return;
    const QString pasted = QString::fromStdU16String(*text);
    if ((pasteHolder && pasteHolder(pasted)) || isReadOnly())
        return;
    textCursor().insertText(pasted);
    ensureCursorVisible();
}

} // namespace tavrinol
