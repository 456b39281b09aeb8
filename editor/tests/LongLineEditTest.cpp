// Tests of edits inside a line far longer than a view lays out comfortably: the note's text, its
// stamps and the clipboard's text must come out exactly as on any other line.
#include "NoteLines.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

using namespace tavrinol;
using tavrinol::testing::select;
using tavrinol::testing::summary;

namespace {

// Even, so that half of it is an exact middle, and a multiple of the pattern's length below.
constexpr int longLength = 40000;

// Every kind of unit a line holds: Latin-1 and wider letters, a no-break space, a soft break.
QString longLine()
{
    // The pattern has 10 units, so 4000 copies fill the line exactly. The middle, 20000, falls
    // between a soft break and a "w", and the line's last unit is a soft break. There is no line
    // feed in it, which would split the line.
    QString text;
    text.reserve(longLength);
    const QString pattern = QStringLiteral("word\u00e9 \u2014\u00a0x\u2028");
    while (text.size() < longLength)
        text += pattern;
    // Keeps the length exact even for a pattern that doesn't divide it, as the loop may run past
    // the end.
    text.truncate(longLength);
    return text;
}

// Builds the expected list from plain text in the same form as the summary of an editor: "a\nb"
// with stamps 5 and 6 gives "a@5" and "b@6". It splits at line feeds alone, so soft breaks stay
// inside their line. There must be a stamp for each resulting line, as at() doesn't accept an
// index past the end.
QStringList summary(const QString &text, const QList<int> &stamps)
{
    QStringList result = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] += QLatin1Char('@') + QString::number(stamps.at(i));
    return result;
}

} // namespace

// Each row is one edit on a freshly loaded note, followed by its undo and redo.
class LongLineEditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editsKeepTextAndStampsExact_data()
    {
        // Positions count from the long line's start. With copyFrom < copyTo, that range is
        // copied first and pasted over the selection instead of the key being pressed.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("copyFrom");
        QTest::addColumn<int>("copyTo");
        // The range the edit takes out of the text, which differs from the selection when a key
        // acts on a bare caret: Backspace at 20000 removes 19999 to 20000.
        QTest::addColumn<int>("removedFrom");
        QTest::addColumn<int>("removedTo");
        QTest::addColumn<QList<int>>("stamps");
        const int end = longLength;
        const int middle = longLength / 2;
        const QList<int> kept{5, 6, 7};
        QTest::newRow("typing at the start") << 0 << 0 << 0 << "Z" << 0 << 0 << 0 << 0 << kept;
        QTest::newRow("typing in the middle")
            << middle << middle << 0 << "Z" << 0 << 0 << middle << middle << kept;
        QTest::newRow("typing at the end")
            << end << end << 0 << "Z" << 0 << 0 << end << end << kept;
        QTest::newRow("a wide letter in the middle")
            << middle << middle << 0 << "\u20ac" << 0 << 0 << middle << middle << kept;
        // The unit removed here is a soft break, so the two sides must close up without a change
        // to lines or stamps.
        QTest::newRow("Backspace in the middle") << middle << middle << int(Qt::Key_Backspace) << ""
                                                 << 0 << 0 << middle - 1 << middle << kept;
        QTest::newRow("Delete in the middle") << middle << middle << int(Qt::Key_Delete) << "" << 0
                                              << 0 << middle << middle + 1 << kept;
        // Unit -1 is the break after "alpha". The joined line keeps the stamp of the earlier line,
        // 5, and the long line's 6 goes.
        QTest::newRow("Backspace at the start joins the line before")
            << 0 << 0 << int(Qt::Key_Backspace) << "" << 0 << 0 << -1 << 0 << QList<int>{5, 7};
        QTest::newRow("Delete at the end joins the line after")
            << end << end << int(Qt::Key_Delete) << "" << 0 << 0 << end << end + 1
            << QList<int>{5, 6};
        QTest::newRow("a selection in the middle typed over")
            << middle << middle + 50 << 0 << "Q" << 0 << 0 << middle << middle + 50 << kept;
        // Takes the last three units, the break and "om", leaving "Qega" at the end of the long
        // line, which keeps its stamp 6.
        QTest::newRow("a selection into the next line typed over")
            << end - 3 << end + 3 << 0 << "Q" << 0 << 0 << end - 3 << end + 3 << QList<int>{5, 6};
        QTest::newRow("a copy from the middle pasted at the start")
            << 0 << 0 << 0 << "" << middle << middle + 70 << 0 << 0 << kept;
        // Thirty units replace nine, so the text after the selection moves as well.
        QTest::newRow("a copy from the end pasted over the middle")
            << middle << middle + 9 << 0 << "" << end - 30 << end << middle << middle + 9 << kept;
    }

    void editsKeepTextAndStampsExact()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(int, copyFrom);
        QFETCH(int, copyTo);
        QFETCH(int, removedFrom);
        QFETCH(int, removedTo);
        QFETCH(QList<int>, stamps);
        NoteEditorController editor;
        // The view is sized and shown before the load, so the edits run against a real, narrow
        // layout.
        editor.editorView()->resize(480, 320);
        editor.editorView()->show();
        const QString line = longLine();
        editor.load({testing::countdownLine(u"alpha", 5),
                     testing::countdownLine(line.toStdU16String(), 6),
                     testing::countdownLine(u"omega", 7)});
        const QString note = QStringLiteral("alpha\n") + line + QStringLiteral("\nomega");
        const QStringList loaded = summary(note, {5, 6, 7});
        // Confirms the load by itself, so that a failure further down points to the edit.
        QCOMPARE(summary(editor), loaded);

        // Offsets from the long line's start, which follows "alpha\n".
        const int start = 6;
        QString inserted = typed;
        if (copyFrom < copyTo) {
            select(editor, start + copyFrom, start + copyTo);
            QTest::keyClick(editor.textView(), Qt::Key_C, Qt::ControlModifier);
            // Taken from the note, not from the clipboard's plain text, where a soft break reads
            // as a line feed.
            inserted = note.mid(start + copyFrom, copyTo - copyFrom);
        }
        // With from equal to to this just places the caret. It comes after the copy, which needs a
        // selection of its own.
        select(editor, start + from, start + to);
        if (copyFrom < copyTo)
            QTest::keyClick(editor.textView(), Qt::Key_V, Qt::ControlModifier);
        else if (key != 0)
            QTest::keyClick(editor.textView(), Qt::Key(key));
        else
            for (const QChar unit : typed) {
                // The event carries the text itself with no key code, since QTest's keyClicks
                // passes characters through Latin-1, which has no euro sign. sendEvent delivers at
                // once and takes no ownership, so the event can live on the stack.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit));
                QApplication::sendEvent(editor.textView(), &press);
            }
        // For Backspace at the start this is left(5), nothing inserted, and mid(6): "alpha"
        // directly followed by the long line.
        const QString edited =
            note.left(start + removedFrom) + inserted + note.mid(start + removedTo);
        const QStringList expected = summary(edited, stamps);
        QCOMPARE(summary(editor), expected);
        // The text shown in the document is compared too, as it could differ from the lines the
        // controller reports.
        QCOMPARE(testing::shownNote(editor), edited);

        // Whatever the edit replaced, it must be a single undo step, and a copy made beforehand
        // must add none.
        QCOMPARE(editor.undoStack()->count(), 1);
        editor.undoStack()->undo();
        QCOMPARE(summary(editor), loaded);
        editor.undoStack()->redo();
        QCOMPARE(summary(editor), expected);
    }
};

QTEST_MAIN(LongLineEditTest)
#include "LongLineEditTest.moc"
