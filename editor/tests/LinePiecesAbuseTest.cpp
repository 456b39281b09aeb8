// Keys, pastes and characters that a long line shown in pieces must take exactly as an unpieced
// line takes them: the note's lines, stamps and journal compared with the same keys played on a
// view that holds every line whole.
#include "PiecedEditor.h"

#include "tavrinol/NoteReplay.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <map>

using namespace tavrinol;
using tavrinol::testing::select;
using tavrinol::testing::shownNote;
using tavrinol::testing::summary;

using Editor = tavrinol::testing::PiecedEditor;

namespace {

const QStringList plainNote{"alpha@5", "0123456789abcdefghij@6", "omega@7"};

} // namespace

class LinePiecesAbuseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysMatchAnUnpiecedLine_data()
    {
        QTest::addColumn<QStringList>("note");
        QTest::addColumn<int>("bound");
        QTest::addColumn<QString>("actions");
        // At a join one offset of the note is two caret places: 10 is both the end of "0123" and
        // the start of "4567". This column picks the side, which is why some rows differ in
        // nothing else.
        QTest::addColumn<bool>("afterJoin");
        // With bound 8 the line "0123456789abcdefghij" starts at 6, its joins at 10, 14, 18, 22.
        const QStringList n = plainNote;
        // On the way back from 19 the selection crosses the joins at 18 and 14. keyCrossesPieces()
        // steps over a join and a unit in one press, so the same number of presses must select the
        // same text as in a whole line.
        QTest::newRow("Shift+Left over two joins, typed over")
            << n << 8 << "@19 <S-Left> *6 Q" << true;
        QTest::newRow("Shift+Right over all joins, cut, pasted back")
            << n << 8 << "@7 <S-Right> *17 <Cut> <Settle> <Paste>" << false;
        // The line is a single word, so the first step runs from 8 to the line's end at 26, over
        // all four joins. There keyCrossesPieces() returns false, and the second step is Qt's own,
        // over the line break.
        QTest::newRow("Ctrl+Shift+Right over joins, removed")
            << n << 8 << "@8 <C-S-Right> <C-S-Right> <BS>" << false;
        QTest::newRow("Ctrl+Shift+Left over joins, removed")
            << n << 8 << "@20 <C-S-Left> <C-S-Left> <Del>" << true;
        QTest::newRow("Ctrl+A, copy, paste at a join")
            << n << 8 << "<C-A> <Copy> @14 <Paste> <Settle> Z" << true;
        QTest::newRow("Ctrl+A typed over") << n << 8 << "<C-A> Q <Undo> <Redo>" << false;
        QTest::newRow("Tab at a piece's end") << n << 8 << "@10 <Tab>" << false;
        QTest::newRow("Tab at a piece's start") << n << 8 << "@10 <Tab>" << true;
        QTest::newRow("Tab over a selection across joins") << n << 8 << "@9-19 <Tab>" << false;
        QTest::newRow("plain lines pasted at a piece's start")
            << n << 8 << "@14 [xy|zw|] <Settle> <BS> <BS>" << true;
        QTest::newRow("plain lines pasted over a selection across joins")
            << n << 8 << "@11-21 [xy|zw] <Settle> <Undo> <Settle> <Redo>" << false;
        QTest::newRow("CR and U+2029 pasted into a piece")
            << n << 8 << "@12 [a~b^c~|d] <Settle> <Undo> <Redo>" << false;
        QTest::newRow("lines cut with their stamps pasted at a join")
            << n << 8 << "@0-9 <StampedCut> <Settle> @10 <StampedPaste> <Settle> <Undo>" << true;
        QTest::newRow("a stamped cut across joins pasted into the next line")
            << n << 8 << "@9-21 <StampedCut> @23 <StampedPaste> <Settle> @8 <StampedPaste>"
            << false;
        // The selection touches the pieces that start at 14, 18 and 22, yet they share the one
        // stamp of their line. It must shift as it does in a whole line, not once for each piece.
        QTest::newRow("stamps shifted on a selection from a piece")
            << n << 8 << "@15-29 <Shift> <Undo> <Redo>" << false;
        // The 24 units make "alpha" a line of 29, far above the bound of 8. The line has to be
        // divided after the paste and be whole again after the undo.
        QTest::newRow("a long line pasted into a short one, undone")
            << n << 8 << "@2 [0123456789abcdefghijklmn] <Settle> <Undo> <Settle> <Redo>" << false;
        // Goes from the last join to the first, so that a new line break does not move the offsets
        // still to come.
        QTest::newRow("Return at every join, undone")
            << n << 8 << "@22 <Ret> @18 <Ret> @14 <Ret> @10 <Ret> <Settle> <Undo> *4" << true;
        // Passes the joins at 22, 18, 14 and 10. At a piece's start a plain Backspace would remove
        // only the join and leave the note unchanged, so the press has to take the unit before it.
        QTest::newRow("Backspace through every join") << n << 8 << "@24 <BS> *16" << true;
        QTest::newRow("Delete through every join") << n << 8 << "@7 <Del> *16" << false;
        QTest::newRow("Delete through the line's end and back")
            << n << 8 << "@25 <Del> <Del> <Settle> <Undo> <Undo>" << true;
        QTest::newRow("Ctrl+Backspace through the line") << n << 8 << "@26 <C-BS> *3" << false;
        QTest::newRow("typing over a selection across joins, undo chain")
            << n << 8 << "@9-21 Q R <Ret> S <Settle> <Undo> <Undo> <Redo>" << false;
        QTest::newRow("typing at a join after a repiece")
            << n << 8 << "@14 abcdefgh <Settle> @14 <Ret> <Settle> <BS> <BS>" << true;

        // Characters that a cut must keep whole, and a line all one character.
        const QStringList special{"top", QString::fromUtf16(u"ab😀cdé\u2028f\u2028g😀😀hij😀k") + "@3",
                                  "end"};
        // The line starts at 4, and steps of two also reach places between the two halves of a
        // surrogate pair. at % 4 is 0 at 4, 8 and 12 but 2 at 6, 10 and 14, so the rows alternate
        // between the two sides of a join.
        for (int at = 4; at <= 24; at += 2)
            QTest::newRow(qPrintable(QStringLiteral("specials: Delete at %1").arg(at)))
                << special << 6 << QStringLiteral("@%1 <Del> <Right> <BS>").arg(at) << bool(at % 4);
        QTest::newRow("specials: all selected by Shift+Right, cut, pasted")
            << special << 6 << "@4 <S-Right> *14 <Cut> <Settle> <Paste> <Settle> <Undo>" << false;
        QTest::newRow("specials: Ctrl+Delete through")
            << special << 6 << "@4 <C-Del> *6 <Settle> <Undo>" << false;

        // Clusters of several code points: a flag is two letters of two units each, and the family
        // is three emoji held together by two joiners, 8 units in all. A bound of 16 leaves room
        // for such a cluster in one piece.
        const QStringList flags{
            "x", QString::fromUtf16(u"ab🇩🇪🇫🇷🇮🇹c👨‍👩‍👧k̈k̈k̈"),
            "y"};
        for (int at = 2; at <= 30; at += 2)
            QTest::newRow(qPrintable(QStringLiteral("clusters: Delete at %1").arg(at)))
                << flags << 16 << QStringLiteral("@%1 <Del>").arg(at) << bool(at % 4);

        // The lines start at 0, 1 and 42. The 40 equal letters offer no word boundary, so a word
        // step must cross every join to the other end of the line. The last line holds 30 U+0000
        // units, which have to count as text and not as an end of it.
        const QStringList same{"", QString(40, u'w'), QString(30, QChar(0))};
        QTest::newRow("one character: Ctrl+Delete from the start")
            << same << 8 << "@1 <C-Del>" << false;
        QTest::newRow("one character: Ctrl+Backspace from the end")
            << same << 8 << "@41 <C-BS>" << false;
        QTest::newRow("NUL line: typed into and cut across joins")
            << same << 8 << "@50 z @45-60 <Cut> <Settle> @43 <Paste>" << false;
    }

    void keysMatchAnUnpiecedLine()
    {
        QFETCH(QStringList, note);
        QFETCH(int, bound);
        QFETCH(QString, actions);
        QFETCH(bool, afterJoin);
        // Cleared before each of the two runs, so that a paste can only take what the same run has
        // copied. Otherwise the second editor could pass with the first one's clipboard.
        QGuiApplication::clipboard()->clear();
        // The bound is far above any line of these notes, so this editor keeps each line in one
        // block and gives the expected result.
        Editor model(note, 1'000'000);
        model.play(actions, afterJoin);
        // Lets work queued by the last action finish before the results are compared.
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->clear();
        Editor pieced(note, bound);
        // More blocks than lines proves that a line really is in pieces. Without this the test
        // could compare two unpieced editors and pass.
        QVERIFY(pieced.controller.document()->blockCount() > note.size());
        pieced.play(actions, afterJoin);
        QCoreApplication::processEvents();
        QCOMPARE(summary(pieced.controller), summary(model.controller));
        QCOMPARE(pieced.controller.stampedText(false), model.controller.stampedText(false));
        QCOMPARE(pieced.journal, model.journal);
        // Counted in lines of the note: a block number would differ between the editors as soon as
        // the caret is behind a join.
        QCOMPARE(pieced.controller.caretLine(), model.controller.caretLine());
        checkPieces(pieced, bound);
        walkBothHistories(model, pieced, bound);
    }

    // A mouse drag from one piece into a later one selects the note's text between the two
    // places: a cut takes exactly that, and pasting it back gives the note again.
    void mouseDragAcrossJoinsIsCutAsTheNotesText()
    {
        Editor pieced(plainNote, 8);
        // The points below come from the layout and are sent as mouse positions, so the window has
        // to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(pieced.controller.editorView()));
        TimedTextView *view = pieced.controller.textView();
        QTextDocument *document = pieced.controller.document();
        // Takes a block number and a column in that block, and works with document positions,
        // which count the joins. Block 0 is "alpha" and blocks 1 to 5 are the pieces of the long
        // line.
        const auto pointAt = [&](int block, int column) {
            QTextCursor cursor(document->findBlockByNumber(block));
            cursor.setPosition(cursor.position() + column);
            return view->cursorRect(cursor).center();
        };
        // From "01|23" (the line's first piece) to "cd|ef" (its fourth).
        const QPoint from = pointAt(1, 2);
        const QPoint to = pointAt(4, 2);
        QWidget *viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // The move itself is caused by no button, but the left one is still down. The view extends
        // its selection only while the event says so.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QVERIFY(view->textCursor().hasSelection());
        pieced.controller.cut();
        // The selection spans the joins at 10, 14 and 18. The twelve units must arrive without a
        // line break for any of them.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("23456789abcd"));
        QCOMPARE(summary(pieced.controller), (QStringList{"alpha@5", "01efghij@6", "omega@7"}));
        QCoreApplication::processEvents();
        pieced.controller.pasteWithStamps();
        QCoreApplication::processEvents();
        QCOMPARE(summary(pieced.controller), plainNote);
        checkPieces(pieced, 8);
    }

    // Replace and Replace All with ranges that start, end or lie exactly on joins, that take a
    // whole piece, and replacements empty, longer than a piece, or holding a line break.
    void replacementsAtJoinsMatchAnUnpiecedLine_data()
    {
        // Each range is two numbers, its start in the note and its length: 10, 4, 18, 4 stands for
        // "4567" and "cdef", both whole pieces.
        QTest::addColumn<QList<int>>("ranges");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("whole pieces removed") << QList<int>{10, 4, 18, 4} << "";
        QTest::newRow("from joins") << QList<int>{10, 2, 14, 1, 22, 4} << "XY";
        QTest::newRow("to joins") << QList<int>{8, 2, 13, 1, 20, 2} << "XYZ";
        QTest::newRow("empty ranges at joins") << QList<int>{10, 0, 14, 0} << "XY";
        QTest::newRow("longer than a piece") << QList<int>{9, 3, 17, 2} << "ABCDEFGHIJKL";
        // The range at 4 takes "a", the break and "01", the one at 24 "ij", the break and "o".
        // Three lines become one, with the long line's two ends gone.
        QTest::newRow("over the line's ends") << QList<int>{4, 4, 24, 4} << "-";
        QTest::newRow("one over many joins") << QList<int>{7, 18} << "Q";
        QTest::newRow("a line break put in") << QList<int>{9, 3, 21, 2} << "a\nb";
    }

    void replacementsAtJoinsMatchAnUnpiecedLine()
    {
        QFETCH(QList<int>, ranges);
        QFETCH(QString, replacement);
        std::vector<TextRange> all;
        for (qsizetype at = 0; at + 1 < ranges.size(); at += 2)
            all.push_back({ranges[at], ranges[at + 1]});
        Editor model(plainNote, 1'000'000);
        Editor pieced(plainNote, 8);
        // The single replacement is undone first because the ranges are offsets in the loaded
        // text, and Replace All needs that text back. Events are processed after each step so that
        // the pieces are settled before the next.
        for (Editor *editor : {&model, &pieced}) {
            QVERIFY(editor->controller.replace(all.front(), replacement.toStdU16String()));
            QCoreApplication::processEvents();
            editor->controller.undoStack()->undo();
            QCoreApplication::processEvents();
            editor->controller.replaceAll(all, replacement.toStdU16String(), "Replace All");
            QCoreApplication::processEvents();
        }
        QCOMPARE(summary(pieced.controller), summary(model.controller));
        QCOMPARE(pieced.journal, model.journal);
        checkPieces(pieced, 8);
        walkBothHistories(model, pieced, 8);
    }

    // The real bound on a line of 540,000 units (1 MB): edits at and across joins, a long line
    // pasted into a short one and Replace All over joins, then the whole history back and
    // forth. After each step the pieces are within the bound and the journal, replayed over the
    // loaded note as crash recovery replays it, gives the note's lines.
    void realBoundEditsReplayFromTheJournal()
    {
        const QString words = QStringLiteral("lorem ipsum dolor sit amet ").repeated(20'000);
        const QStringList note{"head@5", words + "@6", "tail@7"};
        Editor pieced(note, 20'000);
        // Kept as offsets in the note, since the scripts below use those. Document positions would
        // be too high by the number of joins before them.
        std::vector<int> joins;
        for (QTextBlock block = pieced.controller.document()->begin(); block.isValid();
             block = block.next()) {
            if (NoteEditorController::continuesLine(block))
                joins.push_back(static_cast<int>(pieced.controller.notePosition(block.position())));
        }
        // Also keeps the indexes used below, up to joins[40], within range.
        QVERIFY(joins.size() > 50);
        NoteReplay replay(NoteSnapshot(1, 60, std::nullopt, StampFormat::clock,
                                       StampMode::countdown, testing::linesOf(note)));
        std::size_t replayed = 0;
        // Applies just the edits reported since the last call, so the replay follows the editor
        // step by step and a failure points at the step that caused it.
        const auto check = [&] {
            QCoreApplication::processEvents();
            checkPieces(pieced, 20'000);
            for (; replayed < pieced.edits.size(); ++replayed)
                QVERIFY(replay.apply(pieced.edits[replayed]));
            QVERIFY(pieced.journal.indexOf("whole text") < 0);
            QVERIFY(replay.note().lines == pieced.controller.lines());
        };
        // Longer than the bound, so the short first line must be divided too. It also pushes later
        // text 30,000 units on, which the last script adds to its offsets. That script goes to the
        // higher place first, so its first Return does not move the second.
        const QString line = QString(30'000, u'x');
        const QString steps[] = {
            QStringLiteral("@%1 Z <Ret> <BS> <BS>").arg(joins[3]),
            QStringLiteral("@%1 <Del> <C-BS> <C-Del> <Tab>").arg(joins[10]),
            QStringLiteral("@%1-%2 Q").arg(joins[20] - 5).arg(joins[23] + 5),
            QStringLiteral("@2 [%1] <Settle> <Ret>").arg(line),
            QStringLiteral("@%1 <Ret> @%2 <Ret>").arg(joins[40] + 30'000).arg(joins[30] + 30'000),
        };
        for (const QString &step : steps) {
            pieced.play(step, true);
            check();
            // A failed check inside the lambda leaves only the lambda, so the test has to stop
            // itself here.
            if (QTest::currentTestFailed())
                return;
        }
        // Searched after the scripts have run, because their edits have moved the words. Each
        // replacement is two units shorter than its word, so the text shrinks all along the line
        // and the joins shift.
        const std::u16string text = pieced.text().toStdU16String();
        std::vector<TextRange> ranges;
        for (std::size_t at = text.find(u"ipsum"); at != std::u16string::npos;
             at = text.find(u"ipsum", at + 1))
            ranges.push_back({static_cast<std::int64_t>(at), 5});
        QCOMPARE(pieced.controller.replaceAll(ranges, u"IPS", "Replace All"),
                 std::int64_t(ranges.size()));
        check();
        QString expected = pieced.text();
        // First back to the loaded note, then forward to the end. Every undo and redo is checked
        // as an edit of its own, so the replay must follow the history in both directions.
        for (const bool back : {true, false}) {
            QUndoStack *stack = pieced.controller.undoStack();
            while (back ? stack->canUndo() : stack->canRedo()) {
                back ? stack->undo() : stack->redo();
                check();
                if (QTest::currentTestFailed())
                    return;
            }
            // With everything undone, the stamps as well as the text must be those of the loaded
            // note.
            if (back)
                QCOMPARE(summary(pieced.controller), note);
        }
        QCOMPARE(pieced.text(), expected);
    }
};

QTEST_MAIN(LinePiecesAbuseTest)
#include "LinePiecesAbuseTest.moc"
