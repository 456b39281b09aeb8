// Tests of a long line shown in pieces: every edit at a piece's edge must leave the note's text,
// its stamps, its journal and its undo history exactly as the same keys leave an unpieced line.
#include "PiecedEditor.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <memory>

using namespace tavrinol;
using tavrinol::testing::select;
using tavrinol::testing::shownNote;
using tavrinol::testing::summary;

using Editor = tavrinol::testing::PiecedEditor;

namespace {

// Lines over 8 units in pieces of 4: the long line "0123456789abcdefghij" starts at 6 and its
// pieces meet at 10, 14, 18 and 22.
constexpr int bound = 8;
const QStringList note{"alpha@5", "0123456789abcdefghij@6", "omega@7"};

} // namespace

// Results are held against fixed values or against a model, a second editor with the same note and
// a bound its lines stay under. Note positions skip the joins between pieces, while the document
// spends one position on each block boundary, so the two numberings drift apart by one at each
// join.
class LinePiecesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadShowsTheLineInPieces()
    {
        Editor pieced(note, bound);
        QStringList blocks;
        for (QTextBlock block = pieced.controller.document()->begin(); block.isValid();
             block = block.next())
            blocks << block.text() + (NoteEditorController::continuesLine(block) ? "+" : "");
        // A "+" marks a block that continues the line of the block before it. The first piece
        // "0123" therefore carries none, just like the two short lines.
        QCOMPARE(blocks,
                 (QStringList{"alpha", "0123", "4567+", "89ab+", "cdef+", "ghij+", "omega"}));
        QCOMPARE(summary(pieced.controller), note);
        QCOMPARE(pieced.controller.lineCount(), 3);
        // Joins add nothing to the note's text: 5 + 1 + 20 + 1 + 5 = 32, although the seven blocks
        // have six boundaries between them.
        QCOMPARE(pieced.controller.text().length(), 32);
        checkPieces(pieced, bound);
    }

    // A cut never falls between the halves of a surrogate pair or before a combining mark, when
    // loading or when a piece grows too long, and falls after a space where one is near.
    void cutsKeepCharactersWhole_data()
    {
        QTest::addColumn<int>("pieceBound");
        QTest::addColumn<QString>("line");
        // The first emoji holds units 3 and 4, so a plain cut after 4 units would part its two
        // halves.
        QTest::newRow("a pair across a cut") << 8 << QString::fromUtf16(u"012😀567😀ab");
        QTest::newRow("a mark after a cut") << 8 << QString::fromUtf16(u"012é567éab");
        // Forty units six times, less the trimmed last space, make 239, well past this row's bound
        // of 150.
        QTest::newRow("words")
            << 150
            << QStringLiteral("alpha beta gamma delta epsilon zeta eta ").repeated(6).trimmed();
    }

    void cutsKeepCharactersWhole()
    {
        QFETCH(int, pieceBound);
        QFETCH(QString, line);
        // The first pass has the line cut while loading. The second loads an empty line and pastes
        // the text into it, so the cuts come from an edit instead. Both passes must meet the same
        // checks.
        for (const bool typed : {false, true}) {
            NoteEditorController editor;
            editor.setLinePieceBound(pieceBound);
            editor.load({testing::countdownLine(typed ? u"" : line.toStdU16String(), 6)});
            if (typed) {
                select(editor, 0, 0);
                QApplication::clipboard()->setText(line);
                QTest::keyClick(editor.textView(), Qt::Key_V, Qt::ControlModifier);
                // Runs the events the paste left pending, so that the pieces are looked at in
                // their final shape.
                QCoreApplication::processEvents();
            }
            QCOMPARE(editor.lines().front().text, line.toStdU16String());
            QCOMPARE(shownNote(editor), line);
            // The note is a single line, so the blocks counted here are exactly its pieces.
            int pieces = 0;
            for (QTextBlock block = editor.document()->begin(); block.isValid();
                 block = block.next(), ++pieces) {
                const QString text = block.text();
                QVERIFY2(!text.front().isLowSurrogate() && !text.front().isMark(),
                         qPrintable(text));
                // The last piece is exempt: the line was trimmed and ends in a letter.
                if (line.contains(u' ') && block.next().isValid())
                    QVERIFY2(text.endsWith(u' '), qPrintable(text));
            }
            // Without this a line left whole would pass the loop above, as it has no cut to get
            // wrong.
            QVERIFY(pieces > 1);
        }
    }

    // A note position at a join names two places in the document: 10 is both the end of "0123" and
    // the start of "4567". The afterJoin column picks the later one, which is why many rows come
    // in pairs with the same actions. Both must act alike, since an unpieced line has just one
    // such place.
    void editsAtPieceEdgesMatchAnUnpiecedLine_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("afterJoin");
        QTest::newRow("typing at a piece's end") << "@10 Z" << false;
        QTest::newRow("typing at a piece's start") << "@10 Z" << true;
        QTest::newRow("Backspace at a piece's start") << "@14 <BS>" << true;
        QTest::newRow("Backspace at a piece's end") << "@14 <BS>" << false;
        QTest::newRow("Backspace twice over a piece's start") << "@15 <BS> <BS>" << true;
        QTest::newRow("Delete at a piece's end") << "@18 <Del>" << false;
        QTest::newRow("Delete at a piece's start") << "@18 <Del>" << true;
        // This row and the Backspace at 6 below meet real line breaks, where the key has to join
        // two note lines. At a join between pieces the same key has to remove a character instead.
        QTest::newRow("Delete at the line's end") << "@26 <Del>" << false;
        QTest::newRow("Backspace at the line's start") << "@6 <BS>" << false;
        QTest::newRow("Return at a piece's start") << "@14 <Ret>" << true;
        QTest::newRow("Return at a piece's end") << "@14 <Ret>" << false;
        QTest::newRow("Return inside a piece") << "@16 <Ret> x" << false;
        QTest::newRow("Ctrl+Backspace at a piece's start") << "@14 <C-BS>" << true;
        QTest::newRow("Ctrl+Backspace inside a piece") << "@16 <C-BS>" << false;
        QTest::newRow("Ctrl+Delete at a piece's end") << "@14 <C-Del>" << false;
        QTest::newRow("Ctrl+Delete before a later line") << "@23 <C-Del> <C-Del>" << true;
        QTest::newRow("Left from a piece's start") << "@14 <Left> Z" << true;
        QTest::newRow("Right from a piece's end") << "@14 <Right> Z" << false;
        QTest::newRow("Shift+Right over a join, typed over")
            << "@14 <S-Right> <S-Right> Q" << false;
        QTest::newRow("Home in a later piece") << "@20 <Home> Q" << false;
        QTest::newRow("End in an earlier piece") << "@8 <End> Q" << false;
        QTest::newRow("Shift+End from a piece, typed over") << "@12 <S-End> Q" << false;
        QTest::newRow("Shift+Home from a piece, removed") << "@19 <S-Home> <BS>" << false;
        // Takes out units from four pieces and leaves "012Qfghij".
        QTest::newRow("a selection across pieces typed over") << "@9-21 Q" << false;
        QTest::newRow("a selection of one piece removed") << "@10-14 <Del>" << false;
        QTest::newRow("the whole line removed") << "@6-26 <BS>" << false;
        QTest::newRow("a selection into the next line typed over") << "@23-29 Q" << false;
        QTest::newRow("a copy across pieces pasted into a piece")
            << "@8-20 <Copy> @16 <Paste>" << false;
        QTest::newRow("a cut across pieces pasted into the next line")
            << "@12-19 <Cut> @29 <Paste>" << false;
        QTest::newRow("lines pasted at a piece's start") << "@0-12 <Copy> @14 <Paste>" << true;
        // Six letters typed into the middle of "4567" make a piece of 10 units, over the bound of
        // 8. The Q after settling shows whether the caret kept its place when the pieces were cut
        // anew.
        QTest::newRow("a piece grown past the bound") << "@12 uvwxyz <Settle> Q" << false;
        // Removing 12 of the 20 units leaves "01efghij", exactly 8 units and so no longer over the
        // bound.
        QTest::newRow("the line shrunk below the bound") << "@8-20 <BS> <Settle> @9 Q" << false;
        // "alpha" grows from 5 to 15 units, so a line loaded as one block passes the bound.
        QTest::newRow("a short line grown long") << "@3 ABCDEFGHIJ <Settle> @7 Q" << false;
        QTest::newRow("undo and redo of a Return") << "@14 <Ret> <Undo> <Redo> <Undo>" << true;
        // Three pastes of 20 units stretch the first line to 65, so the long line now starts at
        // 66. Position 70 is then 4 units into it, on its first join, and the Q lands right only
        // if positions count past the new pieces before it.
        QTest::newRow("a paste cut into many pieces before a pieced line")
            << "@6-26 <Copy> @2 <Paste> <Paste> <Paste> <Settle> @70 Q" << false;
        QTest::newRow("undo of a cut across pieces")
            << "@9-21 <Cut> <Settle> <Undo> @13 Q" << false;
    }

    // Plays the same actions on the model and then on the pieced editor, and takes the model's
    // outcome as the expected one. No row has to spell out its result.
    void editsAtPieceEdgesMatchAnUnpiecedLine()
    {
        QFETCH(QString, actions);
        QFETCH(bool, afterJoin);
        // Both runs share the system clipboard. It is emptied before each, so that a paste in the
        // second run can't succeed on what the first one copied.
        QGuiApplication::clipboard()->clear();
        // A bound far above any length the rows reach keeps this editor's lines whole.
        Editor model(note, 1'000'000);
        model.play(actions, afterJoin);
        const QStringList expected = summary(model.controller);
        QGuiApplication::clipboard()->clear();
        Editor pieced(note, bound);
        pieced.play(actions, afterJoin);
        QCOMPARE(summary(pieced.controller), expected);
        // Equal text is not enough: the journal must record the same changes, so a join must not
        // show up there as an edit of its own.
        QCOMPARE(pieced.journal, model.journal);
        QCOMPARE(pieced.controller.caretLine(), model.controller.caretLine());
        QCOMPARE(pieced.controller.lineCount(), model.controller.lineCount());
        QCOMPARE(shownNote(pieced.controller), pieced.text());
        // The sizes of the pieces are checked once pending events have run. The comparisons above
        // come earlier, so the note's content must be right without waiting for that.
        QCoreApplication::processEvents();
        checkPieces(pieced, bound);

        // The whole history back and forth, pieces cut or joined anew at each step.
        walkBothHistories(model, pieced, bound);
    }

    void selectionAcrossPiecesIsCopiedAsOneLine()
    {
        Editor model(note, 1'000'000);
        Editor pieced(note, bound);
        select(model.controller, 3, 24);
        select(pieced.controller, 3, 24);
        QCOMPARE(pieced.controller.stampedText(true), model.controller.stampedText(true));
        QTest::keyClick(pieced.controller.textView(), Qt::Key_C, Qt::ControlModifier);
        // From 3 to 24 the selection holds "ha", the real break and 18 units of the long line. The
        // joins at 10, 14, 18 and 22 lie inside it and must leave no line feed.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ha\n0123456789abcdefgh"));
        const std::vector<NoteSnapshot::Line> lines = pieced.controller.lines(1, 1);
        // Checked before lines[0] is read, which an empty result would make invalid.
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].text, u"0123456789abcdefghij");
    }

    void positionsAndLinesMapAcrossPieces_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("afterJoin");
        QTest::addColumn<int>("line");
        QTest::newRow("the line's first piece") << 7 << false << 1;
        QTest::newRow("a piece's end") << 14 << false << 1;
        QTest::newRow("a piece's start") << 14 << true << 1;
        QTest::newRow("the line's last piece") << 25 << false << 1;
        QTest::newRow("the next line") << 28 << false << 2;
    }

    void positionsAndLinesMapAcrossPieces()
    {
        QFETCH(int, position);
        QFETCH(bool, afterJoin);
        QFETCH(int, line);
        Editor pieced(note, bound);
        pieced.placeCaret(position, afterJoin);
        QCOMPARE(pieced.controller.caretLine(), line);
        QCOMPARE(pieced.controller.caretStamp(), pieced.controller.stamp(line));
        const QTextCursor cursor = pieced.controller.textView()->textCursor();
        // Note position 14 is document position 15 at the end of "4567" and 16 at the start of
        // "89ab", yet both must map back to 14.
        QCOMPARE(pieced.controller.notePosition(cursor.position()), position);
        QCOMPARE(pieced.controller.lineOfBlock(cursor.block()), line);
        QCOMPARE(pieced.controller.firstBlockOfLine(line).text(),
                 line == 1 ? QStringLiteral("0123") : QStringLiteral("omega"));
        pieced.controller.moveCaretToLine(line);
        // Moving to a line means its first piece, wherever the caret was: 6 for the long line, 27
        // for "omega".
        QCOMPARE(
            pieced.controller.notePosition(pieced.controller.textView()->textCursor().position()),
            line == 1 ? 6 : 27);
    }

    // The gutter knows a line's stamp beside its first piece only: a click there names the note
    // line, a click beside a later piece names none.
    void gutterShowsTheStampBesideTheFirstPiece()
    {
        Editor pieced(note, bound);
        QVERIFY(QTest::qWaitForWindowExposed(pieced.controller.editorView()));
        StampGutterView *gutter = pieced.controller.gutter();
        gutter->setStampsClickable(true);
        QSignalSpy clicked(gutter, &StampGutterView::stampClicked);
        TimedTextView *view = pieced.controller.textView();
        QStringList lines;
        for (QTextBlock block = pieced.controller.document()->begin(); block.isValid();
             block = block.next()) {
            const QRectF geometry = view->blockGeometry(block);
            // The block's height is known in the view's viewport and the click goes to the gutter,
            // so the point passes through global coordinates.
            const QPoint at = gutter->mapFromGlobal(
                view->viewport()->mapToGlobal(QPoint(0, static_cast<int>(geometry.center().y()))));
            // Drops the signals of earlier clicks; otherwise a later piece would report the number
            // of a line clicked before it.
            clicked.clear();
            QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() / 2, at.y()));
            lines << (clicked.isEmpty() ? QStringLiteral("-")
                                        : QString::number(clicked.first().first().toLongLong()));
        }
        QCOMPARE(lines, (QStringList{"0", "1", "-", "-", "-", "-", "2"}));
    }

    void replaceAcrossAPieceEdge()
    {
        Editor model(note, 1'000'000);
        Editor pieced(note, bound);
        for (Editor *editor : {&model, &pieced}) {
            // Three units from 9 are "345", which straddle the join at 10, and the line becomes
            // "012XY6789abcdefghij".
            QVERIFY(editor->controller.replace({9, 3}, u"XY"));
            // Both ranges count in the text as it stands before this call. "01" at 6 and "fghi" at
            // 20 each become "-"; the shorter first replacement must not shift the second.
            QCOMPARE(editor->controller.replaceAll({{6, 2}, {20, 4}}, u"-", "Replace All"), 2);
        }
        QCOMPARE(summary(pieced.controller), summary(model.controller));
        QCOMPARE(summary(pieced.controller),
                 (QStringList{"alpha@5", "-2XY6789abcde-j@6", "omega@7"}));
        QCOMPARE(pieced.journal, model.journal);
        QCoreApplication::processEvents();
        checkPieces(pieced, bound);
        // Two undos restore the note, so replaceAll has to be one step however many ranges it
        // takes.
        pieced.controller.undoStack()->undo();
        pieced.controller.undoStack()->undo();
        QCOMPARE(summary(pieced.controller), note);
    }
};

QTEST_MAIN(LinePiecesTest)
#include "LinePiecesTest.moc"
