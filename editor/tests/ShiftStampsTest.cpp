// Tests of shifting stamps in the editor: which lines a selection shifts, one undo step that puts
// every stamp back, one change notification, and nothing recorded when no stamp moves.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QTest>
#include <QTextCursor>
#include <QUndoStack>

#include <chrono>

using namespace tavrinol;

namespace {

const Instant noon = Instant(std::chrono::seconds(1709640000));

// Mixes the cases a shift must tell apart: countdown and clock stamps, a line with no stamp, and a
// countdown of 10 that has no wall-clock time and drops below zero when shifted by -120.
std::vector<NoteSnapshot::Line> note()
{
    return {
        NoteSnapshot::Line(u"agenda", LineStamp(1790, noon, StampMode::countdown)),
        NoteSnapshot::Line(u"unstamped", std::nullopt),
        NoteSnapshot::Line(u"call", LineStamp(900, noon, StampMode::clock)),
        NoteSnapshot::Line(u"end", LineStamp(10, std::nullopt, StampMode::countdown)),
    };
}

} // namespace

class ShiftStampsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shiftsSelectedLinesAndUndoesInOneStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("shiftedLines");
        // Lines start at 0 "agenda", 7 "unstamped", 17 "call", 22 "end".
        QTest::newRow("nothing selected: the whole note") << 3 << 3 << QList<int>{0, 2, 3};
        QTest::newRow("inside one line") << 18 << 20 << QList<int>{2};
        QTest::newRow("across lines") << 2 << 19 << QList<int>{0, 2};
        QTest::newRow("up to the start of the next line") << 7 << 22 << QList<int>{2};
        // The anchor at 25 lies after the caret at 16, the end of "unstamped", so the range has to
        // be ordered before its lines are found.
        QTest::newRow("backwards") << 25 << 16 << QList<int>{2, 3};
    }

    void shiftsSelectedLinesAndUndoesInOneStep()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, shiftedLines);
        NoteEditorController editor;
        editor.editorView()->show();
        editor.load(note());
        QTextCursor cursor(editor.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.textView()->setTextCursor(cursor);
        int changes = 0;
        // Set after the load, so that only the shift and the later undo are counted.
        editor.setOnChange([&changes] { ++changes; });
        const std::vector<NoteSnapshot::Line> before = editor.lines();

        QCOMPARE(editor.shiftStamps(-120), static_cast<std::int64_t>(shiftedLines.size()));
        QCOMPARE(changes, 1);
        QCOMPARE(editor.undoStack()->count(), 1);
        const std::vector<NoteSnapshot::Line> after = editor.lines();
        QCOMPARE(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            QVERIFY(after[i].text == before[i].text);
            std::optional<LineStamp> expected = before[i].stamp;
            if (shiftedLines.contains(static_cast<int>(i))) {
                if (expected->kind == StampMode::countdown)
                    *expected->remaining -= 120;
                else
                    *expected->wallClock -= std::chrono::seconds(120);
            }
            QVERIFY2(after[i].stamp == expected, qPrintable(QStringLiteral("line %1").arg(i)));
        }

        editor.undoStack()->undo();
        // The undo notifies once for the whole step, however many stamps it puts back.
        QCOMPARE(changes, 2);
        QVERIFY(editor.lines() == before);
        editor.undoStack()->redo();
        QVERIFY(editor.lines() == after);
    }

    void recordsNothingWhenNoStampMoves()
    {
        NoteEditorController editor;
        editor.load(note());
        int changes = 0;
        editor.setOnChange([&changes] { ++changes; });
        QTextCursor cursor(editor.document());
        // Positions 8 to 12 lie inside "unstamped", so the selection holds no stamp to move.
        cursor.setPosition(8);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        editor.textView()->setTextCursor(cursor);
        QCOMPARE(editor.shiftStamps(30), 0);
        // With the selection gone the whole note is in range, so here only the zero shift keeps
        // the stamps still.
        editor.textView()->setTextCursor(QTextCursor(editor.document()));
        QCOMPARE(editor.shiftStamps(0), 0);
        QCOMPARE(changes, 0);
        QCOMPARE(editor.undoStack()->count(), 0);
    }

    void typingAfterAShiftUndoesSeparately()
    {
        NoteEditorController editor;
        editor.editorView()->show();
        editor.load(note());
        const std::vector<NoteSnapshot::Line> before = editor.lines();
        editor.shiftStamps(5);
        const std::vector<NoteSnapshot::Line> shifted = editor.lines();
        QTest::keyClicks(editor.textView(), QStringLiteral("!"));
        // The typed letter must not merge into the shift's undo step, or the first undo below
        // would take back both.
        QCOMPARE(editor.undoStack()->count(), 2);
        editor.undoStack()->undo();
        QVERIFY(editor.lines() == shifted);
        editor.undoStack()->undo();
        QVERIFY(editor.lines() == before);
    }
};

QTEST_MAIN(ShiftStampsTest)
#include "ShiftStampsTest.moc"
