// Tests of the edits NoteEditorController reports for a journal: replayed in order over the
// lines it was loaded with, they must give back exactly its lines and stamps.
#include "ManualTimer.h"
#include "NoteLines.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include "tavrinol/NoteReplay.h"
#include "tavrinol/TimerEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <functional>
#include <random>

using namespace tavrinol;
using tavrinol::testing::countdownLine;
using tavrinol::testing::ManualTimer;
using tavrinol::testing::select;

namespace {

using Actions = std::function<void(NoteEditorController &, ManualTimer &)>;

// Goes through the system clipboard, so whatever an earlier step left there, lines copied with
// their stamps included, is replaced by this plain text. The paste takes the place of the view's
// selection, which callers set first with select().
void paste(NoteEditorController &editor, const QString &text)
{
    QApplication::clipboard()->setText(text);
    editor.textView()->paste();
}

void key(NoteEditorController &editor, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(editor.textView(), key, modifiers);
}

// Text for failure messages: a line "abc" whose stamp has 100 remaining, then an empty line
// without a stamp, gives "abc@100|". A stamp with no remaining time shows as -1, to tell it from a
// line with no stamp at all. A '|' in the note would be ambiguous here, which does no harm, as the
// comparisons use the lines themselves.
QString describe(const std::vector<NoteSnapshot::Line> &lines)
{
    QStringList out;
    for (const NoteSnapshot::Line &entry : lines)
        out << QString::fromStdU16String(entry.text) +
                   (entry.stamp ? QStringLiteral("@%1").arg(entry.stamp->remaining.value_or(-1))
                                : QString());
    return out.join(QLatin1Char('|'));
}

} // namespace

// QTest passes data columns by meta type, so the function type has to be declared as one. The
// macro specialises a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Actions)

class EditJournalTest : public QObject {
    Q_OBJECT

    // Loads \a start, runs \a actions with a running timer, and checks the reports against the
    // editor's lines after every single edit. Returns the number of reports.
    int replayMatches(const std::vector<NoteSnapshot::Line> &start, const Actions &actions)
    {
        NoteEditorController editor;
        editor.editorView()->resize(480, 320);
        editor.editorView()->show();
        ManualTimer timer;
        editor.setTimer(timer.engine);
        editor.load(start);
        timer.engine->start();
        // Starts from the same lines the editor loaded. From here on it changes only through the
        // reported edits, so any difference from the editor comes from a report.
        NoteReplay replay(
            NoteSnapshot(1, 3600, std::nullopt, StampFormat::clock, StampMode::countdown, start));
        int reports = 0;
        QString failure;
        // Set after load(), so that loading is not counted as an edit. Comparing inside the
        // callback catches two wrong reports that would cancel each other out by the end.
        editor.setOnEditCommitted([&](const NoteEdit *edit) {
            ++reports;
            // The first mismatch is the useful one: after it the replay has left the editor's
            // text, and later reports would fail as a consequence. They are still counted.
            if (!failure.isEmpty())
                return;
            if (!edit)
                failure = QStringLiteral("report %1 could not be told apart").arg(reports);
            else if (!replay.apply(*edit))
                failure = QStringLiteral("report %1 does not fit the replayed text").arg(reports);
            else if (replay.note().lines != editor.lines())
                failure = QStringLiteral("after report %1: replayed %2, editor %3")
                              .arg(reports)
                              .arg(describe(replay.note().lines), describe(editor.lines()));
        });
        actions(editor, timer);
        // QVERIFY and QCOMPARE leave the enclosing function with a bare return, which a function
        // returning int cannot do. The lambda gives them a void one, and the count is returned
        // even after a failure.
        [&] {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QVERIFY(reports > 0);
            // Repeated after the last report, to catch a change of lines or stamps that the editor
            // made without reporting it.
            QCOMPARE(replay.note().lines, editor.lines());
            QCOMPARE(replay.lineCount(), editor.lineCount());
            QCOMPARE(replay.textLength(), editor.paragraphs().textLength());
        }();
        return reports;
    }

private Q_SLOTS:
    void replayedEditsGiveBackTheNote_data()
    {
        // The note of these rows is "abc", "second", "" and "last", which start at offsets 0, 4,
        // 11 and 12.
        QTest::addColumn<Actions>("actions");
        QTest::newRow("typing into a stamped line and an empty one")
            << Actions([](NoteEditorController &editor, ManualTimer &timer) {
                   QTest::keyClicks(editor.textView(), QStringLiteral("more"));
                   key(editor, Qt::Key_Return);
                   timer.advance(3);
                   QTest::keyClicks(editor.textView(), QStringLiteral("new line"));
               });
        QTest::newRow("backspace and delete joining lines")
            << Actions([](NoteEditorController &editor, ManualTimer &) {
                   select(editor, 4, 4); // start of "second"
                   key(editor, Qt::Key_Backspace);
                   // The lines are now "abcsecond", "" and "last". End goes behind "abcsecond", so
                   // Delete takes the break before the empty line.
                   key(editor, Qt::Key_End);
                   key(editor, Qt::Key_Delete);
               });
        QTest::newRow("paste of lines over a selection across lines")
            << Actions([](NoteEditorController &editor, ManualTimer &timer) {
                   timer.advance(7);
                   // Selects from behind "a" to before the "d" of "second". The paste puts three
                   // breaks where there was one, giving "ax", "y", "" and "zd".
                   select(editor, 1, 9);
                   paste(editor, QStringLiteral("x\ny\n\nz"));
               });
        QTest::newRow("soft breaks and text outside the BMP")
            << Actions([](NoteEditorController &editor, ManualTimer &) {
                   key(editor, Qt::Key_Return, Qt::ShiftModifier);
                   // The emoji is two UTF-16 units, so this is four units but three characters. An
                   // edit that counted characters would miss its place in the replay.
                   paste(editor, QStringLiteral("😀 é"));
                   key(editor, Qt::Key_Return, Qt::ControlModifier);
               });
        QTest::newRow("undo and redo of merged typing and of a paste")
            << Actions([](NoteEditorController &editor, ManualTimer &timer) {
                   key(editor, Qt::Key_Return);
                   QTest::keyClicks(editor.textView(), QStringLiteral("typed words"));
                   timer.advance(2);
                   select(editor, 0, 6);
                   paste(editor, QStringLiteral("p\nq"));
                   // Three undos and two redos, so the row ends with a step still undone. Each
                   // change they make has to arrive as an edit that fits the replayed text.
                   for (int i = 0; i < 3; ++i)
                       key(editor, Qt::Key_Z, Qt::ControlModifier);
                   for (int i = 0; i < 2; ++i)
                       key(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
               });
        QTest::newRow("appended text") << Actions([](NoteEditorController &editor, ManualTimer &) {
            editor.appendText(u"dropped\nlines");
        });
    }

    void replayedEditsGiveBackTheNote()
    {
        QFETCH(Actions, actions);
        replayMatches({countdownLine(u"abc", 100), countdownLine(u"second", 90),
                       countdownLine(u"", std::nullopt), countdownLine(u"last", std::nullopt)},
                      actions);
    }

    // Many edits of every kind at random places: typing, cuts, pastes with and without stamps,
    // undo and redo among them.
    void randomEditsReplayExactly()
    {
        const int reports = replayMatches(
            {countdownLine(u"one", 10), countdownLine(u"two two", 20),
             countdownLine(u"", std::nullopt), countdownLine(u"four", 40)},
            [](NoteEditorController &editor, ManualTimer &timer) {
                // The fixed seed gives the same run every time, so a failing report number can be
                // reproduced.
                std::mt19937 random(15);
                const QStringList pastes{"a", "b\nc", "\n", "", "long words here\n\nx"};
                for (int step = 0; step < 300; ++step) {
                    // Qt counts the document's closing paragraph separator as a character. An
                    // empty note thus has length 0, and the modulus below is still 1.
                    const int length = editor.document()->characterCount() - 1;
                    const int from = int(random() % unsigned(length + 1));
                    const int to = std::min(length, from + int(random() % 6));
                    timer.advance(1);
                    // Of the values 0 to 8 only 6 has no case of its own and reaches the redo in
                    // default.
                    switch (random() % 9) {
                    case 0:
                        select(editor, from, from);
                        QTest::keyClicks(editor.textView(), QStringLiteral("ty"));
                        break;
                    case 1:
                        select(editor, from, from);
                        key(editor, Qt::Key_Return);
                        break;
                    case 2:
                        select(editor, from, to);
                        key(editor, Qt::Key_Backspace);
                        break;
                    case 3:
                        select(editor, from, to);
                        paste(editor, pastes[int(random() % unsigned(pastes.size()))]);
                        break;
                    case 4:
                        select(editor, from, from);
                        key(editor, Qt::Key_Delete);
                        break;
                    case 5:
                        editor.undoStack()->undo();
                        break;
                    case 7:
                        select(editor, from, to);
                        editor.cut();
                        break;
                    case 8:
                        // Copies the lines with their stamps and pastes them somewhere else.
                        select(editor, from, to);
                        // Without data the clipboard keeps its earlier content, and that is
                        // pasted. The clipboard takes ownership of the object.
                        if (QMimeData *data = editor.selectionMimeData())
                            QApplication::clipboard()->setMimeData(data);
                        // Mirrors the start of the copy, so the target stays within 0 to length.
                        // Copying changed no text, so length still holds.
                        select(editor, length - from, length - from);
                        editor.pasteWithStamps();
                        break;
                    default:
                        editor.undoStack()->redo();
                        break;
                    }
                }
            });
        // Undo or redo with nothing left and cuts of an empty selection may report nothing, hence
        // a threshold well below the 300 steps.
        QVERIFY2(reports > 150, qPrintable(QString::number(reports))); // most steps change the text
    }
};

QTEST_MAIN(EditJournalTest)
#include "EditJournalTest.moc"
