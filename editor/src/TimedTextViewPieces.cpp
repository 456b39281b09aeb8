// TimedTextView, long lines: the keys that must act on the note line where it is shown in pieces.
#include "tavrinol/editor/TimedTextView.h"

#include "LinePieces.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace tavrinol {

namespace {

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

} // namespace tavrinol
