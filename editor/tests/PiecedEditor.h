// PiecedEditor: a note editor with a small bound for the pieces a long line is shown in, played
// by a script of keys, for comparing a pieced line with the same keys on an unpieced one.
#pragma once

#include "NoteLines.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <map>
#include <vector>

namespace tavrinol::testing {

inline QString journalEntry(const NoteEdit *edit)
{
    if (!edit)
        return QStringLiteral("whole text");
    return QStringLiteral("%1:%2 -%3 +%4 lines %5 length %6")
        .arg(edit->line)
        .arg(edit->column)
        .arg(edit->removedLength)
        .arg(QString::fromStdU16String(edit->inserted))
        .arg(edit->lineCount)
        .arg(edit->textLength);
}

// A key named in a script, with its modifiers.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

inline const std::map<QString, Key> &keys()
{
    static const std::map<QString, Key> table{
        {"<BS>", {Qt::Key_Backspace, Qt::NoModifier}},
        {"<Del>", {Qt::Key_Delete, Qt::NoModifier}},
        {"<Ret>", {Qt::Key_Return, Qt::NoModifier}},
        {"<Tab>", {Qt::Key_Tab, Qt::NoModifier}},
        {"<C-BS>", {Qt::Key_Backspace, Qt::ControlModifier}},
        {"<C-Del>", {Qt::Key_Delete, Qt::ControlModifier}},
        {"<Left>", {Qt::Key_Left, Qt::NoModifier}},
        {"<Right>", {Qt::Key_Right, Qt::NoModifier}},
        {"<S-Left>", {Qt::Key_Left, Qt::ShiftModifier}},
        {"<S-Right>", {Qt::Key_Right, Qt::ShiftModifier}},
        {"<C-S-Left>", {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier}},
        {"<C-S-Right>", {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}},
        {"<S-Home>", {Qt::Key_Home, Qt::ShiftModifier}},
        {"<S-End>", {Qt::Key_End, Qt::ShiftModifier}},
        {"<Home>", {Qt::Key_Home, Qt::NoModifier}},
        {"<End>", {Qt::Key_End, Qt::NoModifier}},
        {"<C-A>", {Qt::Key_A, Qt::ControlModifier}},
        {"<Copy>", {Qt::Key_C, Qt::ControlModifier}},
        {"<Cut>", {Qt::Key_X, Qt::ControlModifier}},
        {"<Paste>", {Qt::Key_V, Qt::ControlModifier}},
        {"<Undo>", {Qt::Key_Z, Qt::ControlModifier}},
        {"<Redo>", {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
    };
    return table;
}

/// A note editor that shows lines over \a pieceBound units in pieces, with the journal of its
/// edits, driven by a script of keys.
struct PiecedEditor {
    PiecedEditor(const QStringList &note, std::int64_t pieceBound)
    {
        controller.setLinePieceBound(pieceBound);
        controller.editorView()->resize(480, 320);
        controller.editorView()->show();
        controller.load(testing::linesOf(note));
        controller.setOnEditCommitted([this](const NoteEdit *edit) {
            journal << journalEntry(edit);
            if (edit)
                edits.push_back(*edit);
        });
    }

    // Puts the caret at note position \a position; after the join there with \a afterJoin, as
    // the arrow keys or a click at a piece's start put it.
    void placeCaret(int position, bool afterJoin)
    {
        select(controller, position, position);
        QTextCursor cursor = controller.textView()->textCursor();
        if (afterJoin && cursor.atBlockEnd() &&
            NoteEditorController::continuesLine(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1);
        controller.textView()->setTextCursor(cursor);
    }

    // Plays \a actions: a word in angle brackets is a key; "@n" puts the caret at note position
    // n (after a join there with \a afterJoin), "@n-m" selects; "[text]" is pasted as plain
    // text, with "|" for LF, "~" for CR and "^" for U+2029; "*k" makes the last key k presses in
    // all; anything else is typed.
    void play(const QString &actions, bool afterJoin)
    {
        TimedTextView *view = controller.textView();
        QString last;
        for (const QString &action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            static const QRegularExpression at(QStringLiteral("^@(\\d+)(?:-(\\d+))?$"));
            if (const QRegularExpressionMatch match = at.match(action); match.hasMatch()) {
                const int from = match.captured(1).toInt();
                if (match.captured(2).isEmpty())
                    placeCaret(from, afterJoin);
                else
                    select(controller, from, match.captured(2).toInt());
            } else if (const auto key = keys().find(action); key != keys().end()) {
                QTest::keyClick(view, key->second.key, key->second.modifiers);
                last = action;
            } else if (action.startsWith(u'*')) {
                const Key &key = keys().at(last);
                for (int time = 1; time < action.mid(1).toInt(); ++time)
                    QTest::keyClick(view, key.key, key.modifiers);
            } else if (action == QLatin1String("<Settle>")) {
                QCoreApplication::processEvents();
            } else if (action == QLatin1String("<StampedCut>")) {
                controller.cut();
            } else if (action == QLatin1String("<StampedPaste>")) {
                controller.pasteWithStamps();
            } else if (action == QLatin1String("<Shift>")) {
                controller.shiftStamps(10);
            } else if (action.startsWith(u'[') && action.endsWith(u']')) {
                QGuiApplication::clipboard()->setText(
                    action.mid(1, action.size() - 2)
                        .replace(u'|', u'\n')
                        .replace(u'~', u'\r')
                        .replace(u'^', QChar::ParagraphSeparator));
                QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
            } else {
                for (const QChar unit : action) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit));
                    QApplication::sendEvent(view, &press);
                }
            }
        }
    }

    // Undoes (\a back) or redoes every step there is, the pieces cut or joined anew after each.
    void walkHistory(bool back)
    {
        QUndoStack *stack = controller.undoStack();
        while (back ? stack->canUndo() : stack->canRedo()) {
            back ? stack->undo() : stack->redo();
            QCoreApplication::processEvents();
        }
    }

    QString text() const
    {
        QStringList texts;
        for (const NoteSnapshot::Line &line : controller.lines())
            texts << QString::fromStdU16String(line.text);
        return texts.join(QLatin1Char('\n'));
    }

    NoteEditorController controller;
    QStringList journal;
    std::vector<NoteEdit> edits;
};

// Every block within the bound, no empty piece, and the view showing the note.
inline void checkPieces(const PiecedEditor &editor, int bound)
{
    const QTextDocument &document = *editor.controller.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QVERIFY2(block.length() - 1 <= bound, qPrintable(block.text()));
        const bool inPieces = NoteEditorController::continuesLine(block) ||
                              NoteEditorController::continuesLine(block.next());
        QVERIFY2(!inPieces || block.length() > 1, "an empty piece");
    }
    QCOMPARE(shownNote(editor.controller), editor.text());
}

// Undoes every step of both editors, then redoes them all, the pieced one compared with the
// unpieced model after each walk: text and stamps, journal, and its pieces.
inline void walkBothHistories(PiecedEditor &model, PiecedEditor &pieced, int bound)
{
    for (const bool back : {true, false}) {
        for (PiecedEditor *editor : {&model, &pieced})
            editor->walkHistory(back);
        QCOMPARE(summary(pieced.controller), summary(model.controller));
        QCOMPARE(pieced.journal, model.journal);
        checkPieces(pieced, bound);
    }
}

} // namespace tavrinol::testing
