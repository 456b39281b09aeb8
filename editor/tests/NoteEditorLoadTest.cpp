// Tests of loading a note, into the view at once or in pieces, from its lines or from lines
// prepared on another thread, and of its first edits once it is in.
#include "ManualTimer.h"
#include "NoteLines.h"

#include "tavrinol/editor/NoteClipboard.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QUndoStack>

#include <malloc.h>
#include <thread>

using namespace tavrinol;
using tavrinol::testing::summary;

namespace {

// What a loaded note shows and holds, for comparing two loads.
struct Loaded {
    QStringList entries;
    std::vector<std::optional<LineStamp>> stamps;
    QString rawText;
    std::int64_t lineCount;
    std::int64_t paragraphs;
    int caret;
    int undoSteps;
    bool readOnly;
    bool loading;
    int wrapMode;

    bool operator==(const Loaded &) const = default;
};

// Bytes the heap holds now; 0 where the allocator does not say (under a sanitizer).
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

Loaded loadedIn(const NoteEditorController &editor)
{
    return {summary(editor),
            editor.stamps(),
            editor.document()->toRawText(),
            editor.lineCount(),
            editor.paragraphs().count(),
            editor.textView()->textCursor().position(),
            editor.undoStack()->count(),
            editor.textView()->isReadOnly(),
            editor.isLoading(),
            int(editor.textView()->lineWrapMode())};
}

} // namespace

Q_DECLARE_METATYPE(std::vector<tavrinol::NoteSnapshot::Line>)

class NoteEditorLoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A load of lines prepared on another thread leaves the editor exactly as a load of the
    // lines themselves: text, stamps, caret, history, wrapping, and the edit that follows.
    void aPreparedLoadIsALoadOfItsLines_data()
    {
        QTest::addColumn<std::vector<NoteSnapshot::Line>>("note");
        QTest::addColumn<std::int64_t>("pieceSize");
        const std::vector<NoteSnapshot::Line> plain = testing::linesOf(
            {"first line@3600", "second@3550", "third line@3500", "", "last@3400"});
        QTest::newRow("at once") << plain << (std::int64_t(1) << 20);
        QTest::newRow("in pieces") << plain << std::int64_t(8);
        // A recovery copy's lines may hold breaks the document would cut into blocks.
        const std::vector<NoteSnapshot::Line> unusual = {
            testing::countdownLine(u"one\r\ntwo", 3600.0),
            testing::countdownLine(u"par\u2029graph\rend", 3550.0),
            testing::countdownLine(u"mark\ufdd0", std::nullopt)};
        QTest::newRow("lines to normalise, at once") << unusual << (std::int64_t(1) << 20);
        QTest::newRow("lines to normalise, in pieces") << unusual << std::int64_t(4);
        // Too long to wrap: the view must not wrap it either way.
        const std::vector<NoteSnapshot::Line> long_ = {
            testing::countdownLine(u"before", 3600.0),
            testing::countdownLine(std::u16string(30000, u'w'), 3500.0),
            testing::countdownLine(u"after", std::nullopt)};
        QTest::newRow("a long line, at once") << long_ << (std::int64_t(1) << 20);
        QTest::newRow("a long line, in pieces") << long_ << std::int64_t(1000);
        QTest::newRow("no lines") << std::vector<NoteSnapshot::Line>() << (std::int64_t(1) << 20);
    }

    void aPreparedLoadIsALoadOfItsLines()
    {
        QFETCH(std::vector<NoteSnapshot::Line>, note);
        QFETCH(std::int64_t, pieceSize);
        std::vector<Loaded> results;
        for (const bool prepared : {false, true}) {
            NoteEditorController editor;
            editor.editorView()->resize(480, 320);
            editor.editorView()->show();
            // What was there before: a load of no lines keeps it, history included.
            editor.appendText(u"typed before");
            editor.setLoadPieceSize(pieceSize);
            QSignalSpy finished(&editor, &NoteEditorController::loadFinished);
            if (prepared) {
                NoteEditorController::PreparedLoad ready;
                std::thread reader([&] { ready = NoteEditorController::prepareLoad(note); });
                reader.join();
                QCOMPARE(ready.isEmpty(), note.empty());
                editor.loadPrepared(std::move(ready));
                QVERIFY(ready.isEmpty());
            } else {
                editor.load(note);
            }
            results.push_back(loadedIn(editor));
            if (editor.isLoading())
                QVERIFY(finished.wait(5000));
            results.push_back(loadedIn(editor));
            // The first edit starts from the text the editor holds, and is an ordinary one.
            int described = 0;
            int undescribed = 0;
            editor.setOnEditCommitted(
                [&](const NoteEdit *edit) { ++(edit ? described : undescribed); });
            QTextCursor cursor(editor.document());
            cursor.setPosition(2);
            editor.textView()->setTextCursor(cursor);
            QTest::keyClick(editor.textView(), Qt::Key_Return);
            QCOMPARE(undescribed, 0);
            QCOMPARE(described, 1);
            results.push_back(loadedIn(editor));
        }
        QCOMPARE(results.size(), std::size_t(6));
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(results[i + 3].entries, results[i].entries);
            QCOMPARE(results[i + 3].rawText, results[i].rawText);
            QVERIFY2(results[i + 3] == results[i], qPrintable(QString::number(i)));
        }
    }

    // Keys typed while a note is still coming in (its file still read, or its text still going
    // into the view in pieces) reach it in order, where the caret was, stamped at the moment they
    // were typed, and undo as typed: the note ends as if they had been typed into the whole note
    // at that moment. They used to be dropped by the read-only view.
    void keysTypedWhileLoadingReachTheNote_data()
    {
        QTest::addColumn<int>("percent"); // of the text in the view when the keys come; -1: read
        QTest::newRow("while its file is read") << -1;
        QTest::newRow("at 10 %") << 10;
        QTest::newRow("at 50 %") << 50;
        QTest::newRow("at 90 %") << 90;
    }

    void keysTypedWhileLoadingReachTheNote()
    {
        QFETCH(int, percent);
        QStringList entries;
        for (int i = 0; i < 200; ++i)
            entries << QStringLiteral("line %1@%2").arg(i).arg(3600 - i);
        const std::vector<NoteSnapshot::Line> note = testing::linesOf(entries);
        // Where the user put the caret: the end of line 1, or, while the file is read and the
        // view holds nothing yet, its start.
        const int caret = percent < 0 ? 0 : 6;
        // Two words on a new line, a caret move, a letter and Backspace, then more typing; three
        // pastes of what the clipboard holds at that moment, by Ctrl+V at the view, as the
        // window's Paste does (over a selection) and with its stamps.
        QClipboard *clipboard = QGuiApplication::clipboard();
        const auto type = [clipboard](NoteEditorController &editor) {
            TimedTextView *view = editor.textView();
            QTest::keyClicks(view, "ab");
            QTest::keyClick(view, Qt::Key_Return);
            clipboard->setText(QStringLiteral("P1\nq"));
            QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClicks(view, "cd");
            QTest::keyClick(view, Qt::Key_Left);
            QTest::keyClicks(view, "x");
            QTest::keyClick(view, Qt::Key_Backspace);
            QTest::keyClicks(view, "e");
            QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
            clipboard->setText(QStringLiteral("P2"));
            view->paste();
            QTest::keyClicks(view, "f");
            QTest::keyClick(view, Qt::Key_Return);
            clipboard->setMimeData(NoteClipboard::mimeData(
                {u"g\nh", {LineStamp(100.0, std::nullopt, std::nullopt), std::nullopt}}));
            editor.pasteWithStamps();
        };

        // What typing those keys into the whole note at that moment gives.
        testing::ManualTimer referenceTimer;
        NoteEditorController reference;
        reference.setTimer(referenceTimer.engine);
        reference.load(note);
        referenceTimer.engine->start();
        referenceTimer.advance(7);
        QTextCursor at(reference.document());
        at.setPosition(caret);
        reference.textView()->setTextCursor(at);
        type(reference);

        testing::ManualTimer timer;
        NoteEditorController editor;
        editor.editorView()->resize(480, 320);
        editor.editorView()->show();
        editor.setTimer(timer.engine);
        timer.engine->start();
        timer.advance(7);
        editor.setLoadPieceSize(64);
        QSignalSpy finished(&editor, &NoteEditorController::loadFinished);
        const int total = int(reference.paragraphs().textLength()) - 30; // about the note's
        if (percent < 0) {
            editor.holdForLoad();
        } else {
            editor.load(note);
            while (editor.isLoading() &&
                   editor.document()->characterCount() < total * percent / 100)
                QCoreApplication::processEvents();
            QVERIFY(editor.isLoading());
            QTextCursor where(editor.document());
            where.setPosition(caret);
            editor.textView()->setTextCursor(where);
        }
        QVERIFY(editor.textView()->isReadOnly());
        type(editor);
        // Nor may a later clipboard be pasted.
        clipboard->setText(QStringLiteral("later"));
        // Later moments must not stamp them.
        timer.advance(30);
        if (percent < 0)
            editor.load(note);
        QVERIFY(finished.wait(5000));
        QTRY_COMPARE(summary(editor), summary(reference));
        QCOMPARE(editor.stamps(), reference.stamps());
        QCOMPARE(editor.undoStack()->count(), reference.undoStack()->count());
        QVERIFY(editor.undoStack()->count() > 0);
        while (editor.undoStack()->canUndo()) {
            editor.undoStack()->undo();
            reference.undoStack()->undo();
            QCOMPARE(summary(editor), summary(reference));
        }
        QCOMPARE(editor.lines(), note);
    }

    void firstEditsAfterALoadInPiecesAreOrdinaryEdits_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::newRow("a line break at a line's start") << 11 << int(Qt::Key_Return);
        QTest::newRow("Backspace joining two lines") << 11 << int(Qt::Key_Backspace);
        QTest::newRow("Delete joining two lines") << 17 << int(Qt::Key_Delete);
        QTest::newRow("a letter inside a line") << 20 << int(Qt::Key_X);
    }

    void firstEditsAfterALoadInPiecesAreOrdinaryEdits()
    {
        // The same keys after a load in pieces and after a load at once must give the same
        // lines and stamps, each reported as the edit it is (an edit the editor cannot describe
        // makes the recovery journal copy the whole note).
        QFETCH(int, caret);
        QFETCH(int, key);
        const std::vector<NoteSnapshot::Line> note = testing::linesOf(
            {"first line@3600", "second@3550", "third line@3500", "", "last@3400"});
        QList<QStringList> results;
        for (const std::int64_t pieceSize : {std::int64_t(1) << 20, std::int64_t(8)}) {
            NoteEditorController editor;
            editor.editorView()->resize(480, 320);
            editor.editorView()->show();
            editor.setLoadPieceSize(pieceSize);
            QSignalSpy finished(&editor, &NoteEditorController::loadFinished);
            editor.load(note);
            if (editor.isLoading())
                QVERIFY(finished.wait(5000));
            int described = 0;
            int undescribed = 0;
            editor.setOnEditCommitted(
                [&](const NoteEdit *edit) { ++(edit ? described : undescribed); });
            QTextCursor cursor(editor.document());
            cursor.setPosition(caret);
            editor.textView()->setTextCursor(cursor);
            QTest::keyClick(editor.textView(), Qt::Key(key));
            QCOMPARE(undescribed, 0);
            QCOMPARE(described, 1);
            results << summary(editor);
        }
        QCOMPARE(results.at(1), results.at(0));
    }

    // While a long note comes into the view, the text still to come is held compactly, once:
    // not also as one string of the whole note (two bytes a unit), which would add to the memory
    // that opening takes at its height.
    void aLoadInPiecesHoldsTheTextToComeCompactly()
    {
        if (heapInUse() == 0)
            QSKIP("the allocator does not report its use");
        QStringList entries;
        for (int i = 0; i < 100000; ++i)
            entries << QStringLiteral("a line of a long note, “quoted” ") +
                           QString(i % 9, QLatin1Char('x'));
        const std::vector<NoteSnapshot::Line> note = testing::linesOf(entries);
        std::int64_t units = 0;
        for (const NoteSnapshot::Line &line : note)
            units += std::int64_t(line.text.size()) + 1;
        NoteEditorController editor;
        editor.editorView()->resize(480, 320);
        editor.editorView()->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.editorView()));
        editor.setLoadPieceSize(4096);
        QSignalSpy finished(&editor, &NoteEditorController::loadFinished);
        // The stamps and the line index are held whatever the text's form: counted apart.
        std::size_t bookkeeping = heapInUse();
        {
            const StampBookkeeper stamps(note);
            bookkeeping = heapInUse() - bookkeeping;
        }
        const std::size_t before = heapInUse();
        editor.loadPrepared(NoteEditorController::prepareLoad(note));
        QVERIFY(editor.isLoading());
        const std::size_t text = heapInUse() - before - bookkeeping;
        QVERIFY2(text < std::size_t(units) * 3 / 2,
                 qPrintable(QStringLiteral("%1 bytes for %2 units").arg(text).arg(units)));
        QVERIFY(finished.wait(60000));
        QVERIFY(editor.lines() == note);
    }

    void aKeyAfterALoadInPiecesTakesNoMemoryForTheWholeNote()
    {
        // Qt measures every block again when the widest line it knows becomes narrower, giving
        // each block a layout object if it has none. After a load in pieces, a line typed wider
        // than the rest and then cut short must not set that off: that one key would grow the
        // heap by a layout per line (about 5 MB here) and take milliseconds.
        if (heapInUse() == 0)
            QSKIP("the allocator does not report its use");
        QStringList entries;
        for (int i = 0; i < 20000; ++i)
            entries << QStringLiteral("line ") + QString(i % 7, QLatin1Char('x'));
        const std::vector<NoteSnapshot::Line> note = testing::linesOf(entries);
        NoteEditorController editor;
        editor.editorView()->resize(480, 320);
        editor.editorView()->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.editorView()));
        editor.setLoadPieceSize(4096);
        QSignalSpy finished(&editor, &NoteEditorController::loadFinished);
        editor.load(note);
        QVERIFY(editor.isLoading());
        QVERIFY(finished.wait(20000));
        QTextCursor cursor(editor.document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor.textView()->setTextCursor(cursor);
        QTest::keyClicks(editor.textView(), QStringLiteral("a wider line than all the others"));
        QApplication::processEvents();
        const std::size_t before = heapInUse();
        QTest::keyClick(editor.textView(), Qt::Key_Backspace);
        QApplication::processEvents();
        const std::size_t after = heapInUse();
        QVERIFY2(after < before + 1024 * 1024,
                 qPrintable(QStringLiteral("the key took %1 bytes").arg(after - before)));
        QCOMPARE(editor.lines().back().text, u"line a wider line than all the other");
    }
};

QTEST_MAIN(NoteEditorLoadTest)
#include "NoteEditorLoadTest.moc"
