// Tests of NoteEditorController: stamping typed text, soft breaks, paste, undo, load and append.
#include "ManualTimer.h"
#include "NoteLines.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/StampMarker.h"
#include "tavrinol/editor/TimedTextView.h"

#include "tavrinol/StampFormatter.h"
#include "tavrinol/TimerEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <cmath>
#include <limits>

using namespace tavrinol;
using tavrinol::testing::countdownLine;
using tavrinol::testing::ManualTimer;
using tavrinol::testing::select;

namespace {

// Both types hold 16-bit units, so the view is taken over as it stands, without decoding. The
// QString gets its own copy and may outlive the text it was made from.
QString q(std::u16string_view text)
{
    // The length is passed explicitly because a view need not end in a null character, and a NUL
    // within the text has to survive.
    return QString(reinterpret_cast<const QChar *>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// One entry per line: its text, then "@<seconds left>" for a countdown stamp, "@clock" or
// "@clock/<seconds left>" for a clock stamp, "@media/<position>" for a media stamp.
QStringList summary(const NoteEditorController &controller)
{
    // Reads the controller's lines, not the text document, so a test that checks both also checks
    // that the two agree.
    QStringList result;
    for (const NoteSnapshot::Line &line : controller.lines()) {
        QString entry = q(line.text);
        if (line.stamp && line.stamp->kind == StampMode::media) {
            // A media stamp without a position would show as "@media/-1", so a missing position
            // fails a comparison visibly.
            entry +=
                QStringLiteral("@media/") + QString::number(line.stamp->mediaPosition.value_or(-1));
        } else if (line.stamp) {
            // A countdown stamp of 3590 gives "@3590", a clock stamp with the same time left
            // "@clock/3590", and a clock stamp taken without a timer plain "@clock".
            const LineStamp &stamp = *line.stamp;
            entry +=
                stamp.kind == StampMode::clock ? QStringLiteral("@clock") : QStringLiteral("@");
            if (stamp.kind == StampMode::clock && stamp.remaining)
                entry += QLatin1Char('/');
            // QString::number keeps six significant digits: 3590 and 1490.2 print exactly, but
            // longer values that differ only beyond the sixth digit would compare equal here.
            if (stamp.remaining)
                entry += QString::number(*stamp.remaining);
        }
        result << entry;
    }
    return result;
}

} // namespace

// Exercises a NoteEditorController through key events and its public calls, then compares its
// lines, stamps, undo history and signals with expected values. Qt Test runs each private slot;
// where a slot has a partner ending in _data, it runs once for each row that the partner adds, in
// a fresh call. Nearly all tests build their own controller through makeEditor(), and time moves
// only when a ManualTimer is advanced, so stamps can be predicted. The clipboard is shared by the
// whole application, so a test that pastes has to fill it first.
class NoteEditorControllerTest : public QObject {
    Q_OBJECT

private:
    // A controller whose editor is shown, as in a window.
    std::unique_ptr<NoteEditorController> makeEditor()
    {
        // The caller owns the controller and may drop it early with reset(), as the load tests do.
        // The fixed size gives the view a known width to lay lines out in.
        auto controller = std::make_unique<NoteEditorController>();
        controller->editorView()->resize(480, 320);
        controller->editorView()->show();
        return controller;
    }

private Q_SLOTS:
    void editsWaitUntilALoadInPiecesIsDone_data()
    {
        // The strings select a branch in the test. A row whose name has no branch of its own there
        // runs as a cut.
        QTest::addColumn<QString>("attempt");
        // Typing and pasting are not refused but held until the note is in (NoteEditorLoadTest).
        QTest::newRow("a dropped file's text") << "append";
        QTest::newRow("shifting stamps") << "shift";
        QTest::newRow("cut") << "cut";
        QTest::newRow("replace") << "replace";
        QTest::newRow("replace all") << "replace all";
    }

    void editsWaitUntilALoadInPiecesIsDone()
    {
        QFETCH(QString, attempt);
        auto editor = makeEditor();
        // Must be set before load(), and be smaller than the note, or the load would be over by
        // the time load() returns and there would be nothing to interrupt.
        editor->setLoadPieceSize(8);
        int changes = 0;
        editor->setOnChange([&changes] { ++changes; });
        int journaled = 0;
        int described = 0;
        // The edit pointer may be null, so commits and commits that come with an edit are counted
        // apart. The append at the end must raise both by one.
        editor->setOnEditCommitted([&journaled, &described](const NoteEdit *edit) {
            ++journaled;
            described += edit ? 1 : 0;
        });
        // Created before the load so that no signal is missed; the count then also shows that the
        // end is announced once, not once for each piece.
        QSignalSpy finished(editor.get(), &NoteEditorController::loadFinished);
        // Stamped, unstamped and empty lines are mixed so that a stamp put beside the wrong line
        // while pieces arrive would show in the summary.
        const std::vector<NoteSnapshot::Line> note = {
            countdownLine(u"first line", 3600), countdownLine(u"second", {}),
            countdownLine(u"third line", 3500), countdownLine(u"", {}),
            countdownLine(u"last", 3400)};
        const QStringList expected = {"first line@3600", "second", "third line@3500", "",
                                      "last@3400"};

        editor->load(note);
        QVERIFY(editor->isLoading());
        QVERIFY(editor->textView()->isReadOnly());
        // The note is 34 units long, 30 of text and 4 breaks, so fewer than 30 shows that the view
        // holds just a part of it when load() returns.
        QVERIFY(editor->document()->toRawText().size() < 30);
        // Each attempt has to be turned down without a trace. The calls that return something
        // report it as 0 or false; for the others, the comparisons further down show that nothing
        // changed.
        if (attempt == QLatin1String("append")) {
            editor->appendText(u"dropped");
        } else if (attempt == QLatin1String("shift")) {
            QCOMPARE(editor->shiftStamps(10), 0);
        } else if (attempt == QLatin1String("replace")) {
            QVERIFY(!editor->replace({0, 5}, u"other"));
        } else if (attempt == QLatin1String("replace all")) {
            QCOMPARE(editor->replaceAll({{0, 5}, {6, 2}}, u"x", QStringLiteral("Replace All")), 0);
        } else {
            select(*editor, 0, 5);
            editor->cut();
        }
        // What a save or a recovery copy reads is the whole note, not what the view holds yet.
        QCOMPARE(summary(*editor), expected);
        // The count and the range call cover the whole note as well: the range gives the empty
        // fourth line and "last", which the view need not hold yet.
        QCOMPARE(editor->lineCount(), 5);
        QCOMPARE(editor->lines(3, 5).size(), 2u);

        // Waiting runs the event loop, and that is what lets the remaining pieces in. Up to here
        // no events were processed, so the checks above saw a load still under way.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!editor->isLoading());
        QVERIFY(!editor->textView()->isReadOnly());
        // The raw text has U+2029 between blocks, so the empty fourth line appears as two of them
        // in a row.
        QCOMPARE(editor->document()->toRawText(),
                 QStringLiteral("first line\u2029second\u2029third line\u2029\u2029last"));
        QCOMPARE(summary(*editor), expected);
        // The caret goes to the end as after any load, unless the user placed it meanwhile.
        QCOMPARE(editor->caretLine(), attempt == QLatin1String("cut") ? 0 : 4);
        // Neither the load nor the refused attempt may count as a change, reach the journal or
        // leave an undo step; otherwise a note just opened would look edited.
        QCOMPARE(changes, 0);
        QCOMPARE(journaled, 0);
        QCOMPARE(editor->undoStack()->count(), 0);

        // Once loaded, the note takes edits as any other: told apart from the loaded text, so
        // stamped by the usual rules, undoable and journaled as the edit it is.
        editor->setStampMode(StampMode::clock);
        // Clock mode stamps without a timer, and none is set here. The last line holds text, so
        // the appended text starts a line of its own: "more@clock" follows "last@3400".
        editor->appendText(u"more");
        QCOMPARE(summary(*editor).last(), QStringLiteral("more@clock"));
        QCOMPARE(changes, 1);
        QCOMPARE(editor->undoStack()->count(), 1);
        QCOMPARE(described, 1);
        QCOMPARE(journaled, 1);
    }

    void aLoadInPiecesEndsWithItsController_data()
    {
        QTest::addColumn<QString>("then");
        // The three rows cover a second load that fits in one piece, a second load that again
        // comes in pieces, and a controller that is gone before its first load is done.
        QTest::newRow("a short note loaded over it") << "short";
        QTest::newRow("another long note loaded over it") << "long";
        QTest::newRow("the controller destroyed") << "destroy";
    }

    void aLoadInPiecesEndsWithItsController()
    {
        QFETCH(QString, then);
        auto editor = makeEditor();
        // The note is 18 units with its breaks, so pieces of 4 leave most of it outstanding when
        // load() returns.
        editor->setLoadPieceSize(4);
        editor->load({countdownLine(u"one", 10), countdownLine(u"two", {}),
                      countdownLine(u"three", {}), countdownLine(u"four", 7)});
        QVERIFY(editor->isLoading());
        if (then == QLatin1String("destroy")) {
            // The controller goes before the event loop has run again, so pieces may still be due.
            // This row passes if the wait below ends without a crash; there is no editor left to
            // compare.
            editor.reset();
            // Pieces still due would reach a freed controller.
            QTest::qWait(50);
            return;
        }
        // Created after the first load began, so it counts what is announced from here on: the
        // load that was replaced must not announce an end of its own.
        QSignalSpy finished(editor.get(), &NoteEditorController::loadFinished);
        QStringList expected;
        if (then == QLatin1String("short")) {
            // With a piece size far above the 5 units of "short", the load is done when load()
            // returns, so there is no signal to wait for in this branch.
            editor->setLoadPieceSize(1000);
            editor->load({countdownLine(u"short", 5)});
            expected = {"short@5"};
            QVERIFY(!editor->isLoading());
        } else {
            editor->load({countdownLine(u"alpha", {}), countdownLine(u"beta", 2),
                          countdownLine(u"gamma", {})});
            expected = {"alpha", "beta@2", "gamma"};
            QVERIFY(finished.wait(5000));
        }
        // Gives leftover pieces of the first load time to arrive. If they were still applied,
        // "two" or "three" would turn up in the text compared below.
        QTest::qWait(50);
        QCOMPARE(summary(*editor), expected);
        // Derives the plain text from the summary: "alpha", "beta@2" and "gamma" are joined with
        // U+2029 and "@2" is removed. This works as long as no test text contains an "@".
        QCOMPARE(editor->document()->toRawText(),
                 expected.join(QChar(0x2029)).remove(QRegularExpression(QStringLiteral("@\\d+"))));
        QVERIFY(!editor->textView()->isReadOnly());
        // At most one, not exactly one: for a load that finishes within load(), the test leaves
        // open whether the signal is sent.
        QVERIFY(finished.count() <= 1);
    }

    void typedLinesAreStampedWhileStampingIsLive_data()
    {
        // The numbers follow from a timer of 3600 s: 3600 - 10 = 3590 for the first line and 3590
        // - 5 = 3585 for the second. While paused, the later 5 s do not count, so both lines get
        // 3590.
        QTest::addColumn<StampMode>("mode");
        QTest::addColumn<QString>("timerState"); // none, idle, running, paused
        QTest::addColumn<QStringList>("expected");
        // The timer was started 10 s before the first line; the second line comes 5 s later.
        QTest::newRow("countdown, running")
            << StampMode::countdown << "running" << QStringList{"ab@3590", "cd@3585"};
        QTest::newRow("countdown, paused at 3590")
            << StampMode::countdown << "paused" << QStringList{"ab@3590", "cd@3590"};
        QTest::newRow("countdown, idle")
            << StampMode::countdown << "idle" << QStringList{"ab", "cd"};
        QTest::newRow("countdown, no timer")
            << StampMode::countdown << "none" << QStringList{"ab", "cd"};
        QTest::newRow("clock, no timer")
            << StampMode::clock << "none" << QStringList{"ab@clock", "cd@clock"};
        QTest::newRow("clock, idle")
            << StampMode::clock << "idle" << QStringList{"ab@clock", "cd@clock"};
        // Clock stamps also record the time left when a timer is running; with an idle timer or
        // none they hold the time of day alone.
        QTest::newRow("clock, running")
            << StampMode::clock << "running" << QStringList{"ab@clock/3590", "cd@clock/3585"};
        // The followed media is at 12.5 s for the first line and 17.25 s for the second.
        QTest::newRow("media, followed")
            << StampMode::media << "media" << QStringList{"ab@media/12.5", "cd@media/17.25"};
        // A running countdown must not affect media mode: the stamps show the media position and
        // nothing of the timer.
        QTest::newRow("media, timer running too") << StampMode::media << "media running"
                                                  << QStringList{"ab@media/12.5", "cd@media/17.25"};
        QTest::newRow("media, gone before the second line")
            << StampMode::media << "media gone" << QStringList{"ab@media/12.5", "cd"};
        // Without a position to read, a line stays unstamped; media mode does not fall back to the
        // clock or the countdown.
        QTest::newRow("media, none followed")
            << StampMode::media << "none" << QStringList{"ab", "cd"};
    }

    void typedLinesAreStampedWhileStampingIsLive()
    {
        QFETCH(StampMode, mode);
        QFETCH(QString, timerState);
        QFETCH(QStringList, expected);
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setStampMode(mode);
        std::optional<double> media;
        // Matches "media", "media running" and "media gone". The callback reads the local variable
        // by reference, so changing that variable later moves the media for the editor too.
        if (timerState.startsWith(QLatin1String("media"))) {
            media = 12.5;
            editor->setMediaPosition([&media] { return media; });
        }
        // The media rows get a timer as well, idle unless the state ends in "running"; only the
        // "none" rows go without one.
        if (timerState != QLatin1String("none"))
            editor->setTimer(timer.engine);
        // "paused" has to start and advance like "running" before it is paused below, so that the
        // timer stands at 3590 and not at its full duration.
        if (timerState.endsWith(QLatin1String("running")) ||
            timerState == QLatin1String("paused")) {
            timer.engine->start();
            timer.advance(10);
        }
        if (timerState == QLatin1String("paused"))
            timer.engine->pause();

        QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        // Time moves on after Return but before the second line has text. The expected 3585
        // therefore shows that a line takes its stamp when text is first typed in it, not when it
        // is created.
        timer.advance(5);
        // Rows without media keep the variable empty. An empty value in the "media gone" row
        // stands for media that can no longer be read, so "cd" gets no stamp.
        if (media)
            media = timerState == QLatin1String("media gone") ? std::nullopt
                                                              : std::optional<double>(17.25);
        QTest::keyClicks(editor->textView(), QStringLiteral("cd"));

        QCOMPARE(summary(*editor), expected);
        QCOMPARE(editor->lineCount(), 2);
        QCOMPARE(editor->caretLine(), 1);
        // The caret is in the second line, so its stamp must exist exactly when that line's
        // expected entry contains an "@".
        QCOMPARE(editor->caretStamp().has_value(), expected.last().contains(QLatin1Char('@')));
    }

    void softLineBreakKeepsOneStampedLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        // Key events from the keypad carry KeypadModifier as well, so the shortcut has to match
        // with that extra flag present.
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("Shift+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void softLineBreakKeepsOneStampedLine()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setTimer(timer.engine);
        timer.engine->start();
        QTest::keyClicks(editor->textView(), QStringLiteral("first"));
        QTest::keyClick(editor->textView(), Qt::Key(key), modifiers);
        QTest::keyClicks(editor->textView(), QStringLiteral("second"));
        // The break is U+2028, which stays inside one text block, so "second" shares the stamp of
        // "first". The timer was started but not advanced, hence the full 3600.
        QCOMPARE(summary(*editor), QStringList{QStringLiteral("first\u2028second@3600")});
        QCOMPARE(editor->lineCount(), 1);
    }

    void pasteOverSelectionReplacesTheWholeSelection()
    {
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setTimer(timer.engine);
        editor->load({countdownLine(u"abc", 100), countdownLine(u"def", 90)});
        timer.engine->start();
        timer.advance(60);
        // With "abc" at 0 to 2, the break at 3 and "def" from 4, the range 2 to 5 holds "c", the
        // break and "d".
        select(*editor, 2, 5); // from after "b" to after "d"
        QApplication::clipboard()->setText(QStringLiteral("X\nY"));
        QTest::keyClick(editor->textView(), Qt::Key_V, Qt::ControlModifier);
        // The first line keeps its stamp of 100. The second begins with pasted text and is stamped
        // now, 3600 - 60 = 3540, although its rest "ef" came from a line stamped 90.
        QCOMPARE(summary(*editor), (QStringList{"abX@100", "Yef@3540"}));

        // A multi-line paste on an empty line stamps every line holding text.
        QTest::keyClick(editor->textView(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        QApplication::clipboard()->setText(QStringLiteral("p\n\nq"));
        QTest::keyClick(editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(summary(*editor), (QStringList{"abX@100", "Yef@3540", "p@3540", "", "q@3540"}));
    }

    void pastingTheSelectedTextOverItselfRecordsNothing()
    {
        auto editor = makeEditor();
        editor->load({countdownLine(u"abc", 100)});
        int changes = 0;
        editor->setOnChange([&changes] { ++changes; });
        select(*editor, 0, 3);
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        QTest::keyClick(editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(summary(*editor), QStringList{"abc@100"});
        QCOMPARE(editor->undoStack()->count(), 0);
        // The change callback does run once for the paste, so it cannot be used to tell whether an
        // undo step was added.
        QCOMPARE(changes, 1);
    }

    void undoAndRedoBringBackTextAndStampsTogether()
    {
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setTimer(timer.engine);
        editor->load({countdownLine(u"abc", 100)});
        timer.engine->start();
        int changes = 0;
        editor->setOnChange([&changes] { ++changes; });
        // Return comes before any typing here, so it is a step by itself and the words after it
        // are a second one.
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        QCOMPARE(editor->undoStack()->count(), 1);
        QTest::keyClicks(editor->textView(), QStringLiteral("hello world"));
        QCOMPARE(summary(*editor), (QStringList{"abc@100", "hello world@3600"}));
        // The typed words form one step.
        QCOMPARE(editor->undoStack()->count(), 2);

        // From here the callback has to run once for each step undone or redone, however many
        // characters the step covers: one after the undo, two after the redo.
        changes = 0;
        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(summary(*editor), (QStringList{"abc@100", ""}));
        QCOMPARE(editor->lineCount(), 2);
        QCOMPARE(changes, 1);

        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(summary(*editor), (QStringList{"abc@100", "hello world@3600"}));
        QCOMPARE(editor->caretLine(), 1);
        QCOMPARE(changes, 2);

        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Y and Ctrl+Shift+Z must both redo.
        QTest::keyClick(editor->textView(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(summary(*editor), (QStringList{"abc@100", "hello world@3600"}));
    }

    void undoStepsFollowTheUsersEdits()
    {
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setTimer(timer.engine);
        timer.engine->start();
        TimedTextView *view = editor->textView();
        QTest::keyClicks(view, QStringLiteral("one"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("two"));
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(summary(*editor), (QStringList{"one@3600", "t@3600"}));
        // "one" + Return, "two", the two Backspaces.
        QCOMPARE(editor->undoStack()->count(), 3);
        // Each undo must stop at a state the user saw: first the two deleted letters return
        // together, then "two" goes as a whole, then "one" goes together with its Return.
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), (QStringList{"one@3600", "two@3600"}));
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), (QStringList{"one@3600", ""}));
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), QStringList{""});
        // Typing after undoing drops the redo steps and starts over.
        QTest::keyClicks(view, QStringLiteral("x"));
        QCOMPARE(summary(*editor), QStringList{"x@3600"});
        QCOMPARE(editor->undoStack()->count(), 1);
    }

    // Each key is typed a second after the one before, so every state of the note differs in its
    // stamps as well as its text. Letters are typed; R is Return, B Backspace, S shifts every
    // stamp by ten seconds, C marks the history clean (as a save does), P pastes "xy", and u and
    // r undo and redo one step.
    void undoAndRedoGiveBackEveryStateAroundTypingRuns_data()
    {
        // A row must not end in u. The test cuts its list of states at the current index, so after
        // a final undo the list would be shorter than the history, which still holds the step to
        // redo.
        QTest::addColumn<QString>("actions");
        QTest::newRow("one run") << "abc";
        QTest::newRow("runs ended by Return") << "abRcdRe";
        QTest::newRow("Backspace after a run") << "abcBBd";
        QTest::newRow("stamps shifted after a run") << "abSc";
        QTest::newRow("typing on across a save") << "abCcd";
        QTest::newRow("a paste after a run") << "abPc";
        QTest::newRow("typing after an undo and a redo") << "abcurd";
        QTest::newRow("typing after an undo") << "abRcdue";
    }

    void undoAndRedoGiveBackEveryStateAroundTypingRuns()
    {
        QFETCH(QString, actions);
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setTimer(timer.engine);
        timer.engine->start();
        TimedTextView *view = editor->textView();
        QUndoStack *stack = editor->undoStack();
        QApplication::clipboard()->setText(QStringLiteral("xy"));
        // The note as each step of the history leaves it, by the stack's index.
        QList<QStringList> states{summary(*editor)};
        // A clean history holds the note as it was when marked clean.
        QStringList clean = states.front();
        for (const QChar action : actions) {
            // Moving on one second before each action gives a new line a stamp of its own, so a
            // step that restored the text with a wrong stamp would be noticed.
            timer.advance(1);
            switch (action.unicode()) {
            case u'R':
                QTest::keyClick(view, Qt::Key_Return);
                break;
            case u'B':
                QTest::keyClick(view, Qt::Key_Backspace);
                break;
            case u'S':
                // The call returns how many stamps it shifted. A zero would mean that the row
                // tests nothing.
                QVERIFY(editor->shiftStamps(10) > 0);
                break;
            case u'C':
                // Typing after this mark must not be merged into the step that ends here: in
                // "abCcd" the clean index would then stand for "abc", while the note was saved as
                // "ab".
                stack->setClean();
                clean = summary(*editor);
                break;
            case u'P':
                QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
                break;
            case u'u':
                stack->undo();
                break;
            case u'r':
                stack->redo();
                break;
            default:
                QTest::keyClicks(view, QString(action));
            }
            // Cutting the list at the current index drops states that new typing makes
            // unreachable. In "abRcdue" the undo leaves the states 0 and 1, and "e" then fills
            // place 2 again.
            states.resize(stack->index() + 1);
            // While typing is merged into one step the index stays the same, so the entry is
            // overwritten: for "abc" place 1 holds "a", then "ab", then "abc", as the finished
            // step should.
            states[stack->index()] = summary(*editor);
            // Checked after each action, not only after C, so undoing or redoing onto the clean
            // index is covered too. Until C is played, the clean state is the empty note at index
            // 0.
            if (stack->isClean())
                QCOMPARE(states.back(), clean);
        }
        // One state for each step plus the starting one. Otherwise the walks below would compare
        // the wrong pairs.
        QCOMPARE(states.size(), stack->count() + 1);
        // Walks the whole history back to the start and then forward to its end, so every step is
        // undone and redone at least once, with text and stamps compared each time.
        for (auto index = stack->index(); index > 0; --index) {
            stack->undo();
            QCOMPARE(summary(*editor), states[index - 1]);
        }
        for (auto index = 1; index < states.size(); ++index) {
            stack->redo();
            QCOMPARE(summary(*editor), states[index]);
        }
    }

    void hostUndoStackIsUsedWhileItLives()
    {
        auto editor = makeEditor();
        auto host = std::make_unique<QUndoStack>();
        editor->setHostUndoStack(host.get());
        QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
        // While a host stack is set, undoStack() returns it and the edits are recorded there, so
        // host->count() sees the typing.
        QCOMPARE(editor->undoStack(), host.get());
        QCOMPARE(host->count(), 1);
        host->undo();
        QCOMPARE(summary(*editor), QStringList{""});
        host->redo();
        QCOMPARE(summary(*editor), QStringList{"ab"});

        // The host may be destroyed without telling the controller first. The controller then has
        // to report no host and record further edits on a stack of its own.
        host.reset();
        QCOMPARE(editor->hostUndoStack(), nullptr);
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        QTest::keyClicks(editor->textView(), QStringLiteral("cd"));
        // Just Return and "cd" are on this stack. The step that typed "ab" went with the host, so
        // undoing everything here leaves "ab" in place.
        QCOMPARE(editor->undoStack()->count(), 2);
        editor->undoStack()->undo();
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), QStringList{"ab"});
    }

    void stepsOnAStackTheNoteHasLeftDoNotTouchChangedText()
    {
        auto editor = makeEditor();
        QUndoStack host;
        editor->setHostUndoStack(&host);
        QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
        // The step that typed "ab" stays on the host's stack, where it can still be undone after
        // the note has gone on changing elsewhere.
        editor->setHostUndoStack(nullptr);
        select(*editor, 0, 2);
        QTest::keyClicks(editor->textView(), QStringLiteral("xyz"));
        host.undo(); // expects "ab" at 0, finds "xyz": does nothing
        QCOMPARE(summary(*editor), QStringList{"xyz"});
    }

    void stepsOutliveTheController()
    {
        // Declared outside the inner block so that the stack outlives the controller whose step it
        // holds.
        QUndoStack host;
        {
            auto editor = makeEditor();
            editor->setHostUndoStack(&host);
            QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
        }
        // The step can no longer reach a note, so undoing and redoing it has to do nothing and,
        // above all, not crash.
        host.undo();
        host.redo();
        // Both outcomes are accepted: the step may stay on the stack, or the stack may have
        // removed it as obsolete.
        QCOMPARE(host.count() <= 1, true);
    }

    void timerMayGoAway()
    {
        auto editor = makeEditor();
        {
            // The timer ends with this block while the editor lives on. The editor must let go of
            // the engine, which timer() being null shows.
            ManualTimer timer;
            editor->setTimer(timer.engine);
            timer.engine->start();
            QTest::keyClicks(editor->textView(), QStringLiteral("a"));
        }
        QCOMPARE(editor->timer(), nullptr);
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        QTest::keyClicks(editor->textView(), QStringLiteral("b"));
        // The stamp already taken stays. "b" gets none, because a countdown stamp needs a timer to
        // read.
        QCOMPARE(summary(*editor), (QStringList{"a@3600", "b"}));
    }

    void loadReplacesTextStampsAndHistory()
    {
        auto editor = makeEditor();
        QTest::keyClicks(editor->textView(), QStringLiteral("typed"));
        int changes = 0;
        editor->setOnChange([&changes] { ++changes; });

        // A load without any lines is ignored: the text and the undo step both stay. Emptying a
        // note takes a load of one empty line, as at the end of this test.
        editor->load({});
        QCOMPARE(summary(*editor), QStringList{"typed"});
        QCOMPARE(editor->undoStack()->count(), 1);

        QSignalSpy caretLines(editor.get(), &NoteEditorController::caretLineChanged);
        // The soft break and the no-break space must come through as they are; reading the
        // document as plain text would turn them into a line feed and a space.
        editor->load({countdownLine(u"soft\u2028break\u00a0here", 5),
                      countdownLine(u"", std::nullopt), countdownLine(u"last", 7)});
        QCOMPARE(summary(*editor), (QStringList{"soft\u2028break\u00a0here@5", "", "last@7"}));
        QCOMPARE(editor->undoStack()->count(), 0);
        QCOMPARE(editor->lineCount(), 3);
        QCOMPARE(editor->caretLine(), 2);
        // characterCount() includes the separator that ends the last block, so the last position a
        // caret can take is one less.
        QCOMPARE(editor->textView()->textCursor().position(),
                 editor->document()->characterCount() - 1);
        QCOMPARE(caretLines.count() >= 1, true);
        // Loading is not an edit of the user's, so the change callback stays silent, although
        // text, stamps and history were all replaced.
        QCOMPARE(changes, 0);

        editor->load({countdownLine(u"", std::nullopt)});
        QCOMPARE(summary(*editor), QStringList{""});
        QCOMPARE(editor->lineCount(), 1);
        QCOMPARE(editor->caretLine(), 0);
    }

    void loadedLineWithCrLfKeepsTheIndexInStepWithTheText()
    {
        // The document holds the CR LF as one break; the bookkeeper's index must agree, or the
        // next edit lands one unit off. The line is split in two that keep its stamp, so the
        // stamps after it stay beside their lines.
        auto editor = makeEditor();
        editor->load({countdownLine(u"a\r\nb", 5), countdownLine(u"c", 6)});
        QCOMPARE(editor->lineCount(), 3);
        // "a", break, "b", break and "c" make 5 units. Counting CR and LF separately would give 6
        // and shift everything after them by one.
        QCOMPARE(editor->paragraphs().textLength(), 5);
        // The caret is at the end after the load, so "d" joins the last line. With an index one
        // unit off, it would be booked to the wrong place.
        QTest::keyClicks(editor->textView(), QStringLiteral("d"));
        QCOMPARE(summary(*editor), (QStringList{"a@5", "b@5", "cd@6"}));
    }

    void removedTextComesBackExactly_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("fromEnd");
        // Each long line has 9000 + 1 + 9000 + 1 = 18002 units, with characters from outside ASCII
        // in the middle and at the end.
        const QString longLine = QString(9000, QLatin1Char('x')) + QStringLiteral("\u2014") +
                                 QString(9000, QChar(0x00e9)) + QStringLiteral("\u201c");
        // These lines hold CR LF, lone CRs, a paragraph separator, noncharacters, a NUL and a soft
        // break, some of them at a line's start or end, where a break adds an empty line.
        const QStringList breaks{QStringLiteral("a\r\nb"),
                                 QStringLiteral("c\rd\r"),
                                 QStringLiteral("e\u2029f\ufdd0g\ufdd1"),
                                 QStringLiteral("\r"),
                                 QStringLiteral("\nh"),
                                 QString(QChar(0)) + QStringLiteral("i\u2028j\u00a0")};
        QTest::newRow("breaks, all") << breaks << 0 << 0;
        QTest::newRow("breaks, inner") << breaks << 2 << 2;
        QTest::newRow("long lines, all")
            << QStringList{longLine, QStringLiteral("k"), longLine} << 0 << 0;
        // The selection starts halfway through the first run of x. It ends at 18002 - 9003 = 8999
        // in the last line, one x before the dash, so neither end falls on a line's edge.
        QTest::newRow("long lines, inner")
            << QStringList{longLine, QStringLiteral("k"), longLine} << 4500 << 9003;
    }

    void removedTextComesBackExactly()
    {
        // Undo puts back the text the editor kept from before the edit; loaded text that the
        // document breaks into blocks differently from its lines must read back the same.
        QFETCH(QStringList, texts);
        QFETCH(int, from);
        QFETCH(int, fromEnd);
        auto editor = makeEditor();
        std::vector<NoteSnapshot::Line> lines;
        for (const QString &text : texts)
            lines.push_back(countdownLine(text.toStdU16String(), 5));
        editor->load(lines);
        // The reference is taken after the load, not from the rows, since loading may itself
        // change characters the document cannot hold. What counts is that undo returns to this
        // state.
        const QString loaded = editor->document()->toRawText();
        const QStringList stamps = summary(*editor);
        // characterCount() - 1 is the last caret position, so fromEnd counts back from the end of
        // the text; 0 and 0 select the whole note.
        select(*editor, from, editor->document()->characterCount() - 1 - fromEnd);
        QTest::keyClick(editor->textView(), Qt::Key_Backspace);
        QCOMPARE(editor->undoStack()->count(), 1);
        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->document()->toRawText(), loaded);
        QCOMPARE(summary(*editor), stamps);
        // Redo removes the text again and the second undo has to restore it just as exactly, so
        // the kept text must not be used up by the first.
        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->document()->toRawText(), loaded);
    }

    void hugeUnbreakableLineOpensAndEdits_data()
    {
        QTest::addColumn<QChar>("unit");
        QTest::newRow("NUL") << QChar(0);
        QTest::newRow("letter") << QChar(u'x');
    }

    void hugeUnbreakableLineOpensAndEdits()
    {
        // Wrapping a line Qt cannot break takes time quadratic in its length: 2 MB would not
        // finish. The view scrolls sideways instead while such a line is in the note.
        QFETCH(QChar, unit);
        auto editor = makeEditor();
        // The line in one block, as a paste puts it there before it is cut into pieces.
        editor->setLinePieceBound(std::numeric_limits<int>::max());
        const auto huge = std::u16string(2'000'000, unit.unicode());
        editor->load({countdownLine(u"first", 5), countdownLine(huge, 6)});
        // Layout and painting happen for an exposed window, so the test waits for it and then
        // forces a repaint. Without that, the costly wrapping might never be attempted.
        QVERIFY(QTest::qWaitForWindowExposed(editor->editorView()));
        editor->editorView()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(editor->textView()->lineWrapMode(), QPlainTextEdit::NoWrap);

        // The caret is at the end of the huge line after the load, so this also shows that
        // splitting and typing beside such a line stay possible.
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        QTest::keyClicks(editor->textView(), QStringLiteral("end"));
        QCoreApplication::processEvents();
        QCOMPARE(editor->lineCount(), 3);
        QCOMPARE(editor->lines().back().text, u"end");

        // "first" takes 0 to 4 and its break 5, so the huge line starts at 6. Its text goes, but
        // the line and its stamp stay, which gives "@6" in the summary.
        select(*editor, 6, 6 + static_cast<int>(huge.size()));
        QTest::keyClick(editor->textView(), Qt::Key_Backspace);
        // Wrapping may come back some time after the keystroke, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(editor->textView()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(summary(*editor), (QStringList{"first@5", "@6", "end"}));
    }

    void appendTextIsAUserEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<QString>("after");
        QTest::newRow("after a line") << "x"
                                      << "a\r\nb\rc"
                                      << "x\na\nb\nc";
        // An empty last line is filled rather than left behind, so "x" and "x" with a trailing
        // break lead to the same result.
        QTest::newRow("after a line break") << "x\n"
                                            << "a\r\nb\rc"
                                            << "x\na\nb\nc";
        QTest::newRow("into an empty note") << ""
                                            << "a\r\nb\rc"
                                            << "a\nb\nc";
        // The appended text starts a new line after "x", and the CR LF adds one more break,
        // counted once: "x" and two empty lines.
        QTest::newRow("CR LF alone") << "x"
                                     << "\r\n"
                                     << "x\n\n";
        QTest::newRow("nothing") << "x"
                                 << ""
                                 << "x";
    }

    void appendTextIsAUserEdit()
    {
        QFETCH(QString, before);
        QFETCH(QString, appended);
        QFETCH(QString, after);
        auto editor = makeEditor();
        editor->setStampMode(StampMode::clock);
        std::vector<NoteSnapshot::Line> lines;
        // Splitting keeps empty parts: "x\n" gives "x" and an empty line, and an empty string
        // gives one empty line, so load() always gets at least one line.
        for (const QString &text : before.split(QLatin1Char('\n')))
            lines.push_back(countdownLine(text.toStdU16String(), std::nullopt));
        editor->load(lines);
        editor->appendText(appended.toStdU16String());

        QStringList texts;
        for (const NoteSnapshot::Line &l : editor->lines())
            texts << q(l.text);
        QCOMPARE(texts.join(QLatin1Char('\n')), after);
        const bool changed = before != after;
        // However many lines are appended, they form a single undo step; appending nothing records
        // none.
        QCOMPARE(editor->undoStack()->count(), changed ? 1 : 0);
        if (changed) {
            QCOMPARE(editor->caretLine(), editor->lineCount() - 1);
            // Appended lines holding text carry the edit's stamp.
            for (const NoteSnapshot::Line &l : editor->lines())
                if (!l.text.empty() && l.text != u"x")
                    QVERIFY(l.stamp.has_value());
            editor->undoStack()->undo();
            // The loaded lines carry no stamps, so their summary is the plain text and can be
            // compared with the original string directly.
            QCOMPARE(summary(*editor).join(QLatin1Char('\n')), before);
        }
    }

    void stampedTextOfTheNoteOrTheSelection()
    {
        auto editor = makeEditor();
        editor->load({countdownLine(u"Agenda", 1490.2), countdownLine(u"first\u2028second", 1375),
                      countdownLine(u"", std::nullopt), countdownLine(u"over", -65)});
        // 1490.2 s is 24 min 50 s with the fraction dropped, and -65 s is one minute five seconds
        // past zero. One negative stamp gives all stamps a column for the sign, so the text after
        // a soft break is indented by 12, the width of "[ 00:22:55] ".
        const std::u16string whole = u"[ 00:24:50] Agenda\n"
                                     u"[ 00:22:55] first\n"
                                     u"            second\n"
                                     u"\n"
                                     u"[-00:01:05] over";
        QCOMPARE(q(editor->stampedText(false)), q(whole));
        QCOMPARE(q(editor->stampedText(true)), q(whole)); // empty selection: the whole note

        // "Agenda" takes 0 to 5, its break 6, and "first" starts at 7. Lines selected in part keep
        // their stamps, and with no negative stamp among them the sign column is gone.
        select(*editor, 2, 9); // "enda" and "fi"
        QCOMPARE(q(editor->stampedText(true)), QStringLiteral("[00:24:50] enda\n[00:22:55] fi"));
        QCOMPARE(q(editor->stampedText(false)), q(whole));

        // With the first three fields off no stamp is written, and the brackets and the
        // indentation after a soft break go with it.
        editor->setFormat(StampFormat{false, false, false, true});
        QCOMPARE(q(editor->stampedText(false)), QStringLiteral("Agenda\nfirst\nsecond\n\nover"));
    }

    void everyAssignmentNotifies()
    {
        auto editor = makeEditor();
        QSignalSpy formats(editor.get(), &NoteEditorController::formatChanged);
        QSignalSpy modes(editor.get(), &NoteEditorController::stampModeChanged);
        QSignalSpy lineCounts(editor.get(), &NoteEditorController::lineCountChanged);
        editor->setFormat(StampFormat::clock);
        editor->setFormat(StampFormat::exact);
        editor->setStampMode(StampMode::countdown);
        // A notification follows each call, even one that sets the value already held: countdown
        // is what a new controller uses, and setting it is still announced.
        QCOMPARE(formats.count(), 2);
        QCOMPARE(modes.count(), 1);
        // Moving the caret without changing anything reassigns the caret state too.
        QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
        // Drops the signals sent while typing, so those counted below come from the caret move
        // alone.
        lineCounts.clear();
        QTest::keyClick(editor->textView(), Qt::Key_Left);
        QCOMPARE(lineCounts.count() >= 1, true);
        QCOMPARE(lineCounts.last().at(0).value<std::int64_t>(), 1);
    }

    void eachKeystrokePublishesTheCaretOnce()
    {
        // Listeners such as a status bar lay themselves out on every notification.
        auto editor = makeEditor();
        QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
        QSignalSpy caretLines(editor.get(), &NoteEditorController::caretLineChanged);
        QSignalSpy lineCounts(editor.get(), &NoteEditorController::lineCountChanged);
        const std::vector<std::pair<Qt::Key, std::int64_t>> keys = {
            {Qt::Key_C, 0},         {Qt::Key_Return, 1},    {Qt::Key_D, 1},
            {Qt::Key_Backspace, 1}, {Qt::Key_Backspace, 0}, {Qt::Key_Left, 0}};
        for (const auto &[key, caretLine] : keys) {
            caretLines.clear();
            lineCounts.clear();
            QTest::keyClick(editor->textView(), key);
            // A key such as Return changes the text, the number of lines and the caret at once,
            // yet all of it must be published together, exactly once.
            QCOMPARE(caretLines.count(), 1);
            QCOMPARE(caretLines.last().at(0).value<std::int64_t>(), caretLine);
            QCOMPARE(lineCounts.count(), 1);
        }
        QCOMPARE(editor->lineCount(), 1);
    }

    void gutterWidthComesFromTheWidestSample_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<StampFormat>("format");
        QTest::addColumn<StampFormat>("sampleFormat");
        QTest::newRow("an hour, h:m:s") << 3600.0 << StampFormat::clock << StampFormat::clock;
        QTest::newRow("an hour, tenths") << 3600.0 << StampFormat::exact << StampFormat::exact;
        // 3,600,000 s are 1000 hours, so the hours need more digits than for the usual timer.
        QTest::newRow("1000 hours") << 3'600'000.0 << StampFormat::clock << StampFormat::clock;
        QTest::newRow("minutes only")
            << 3600.0 << StampFormat::minutesOnly << StampFormat::minutesOnly;
        // With all fields off there would be no sample to measure, so the gutter is expected to
        // keep the width of h:m:s.
        QTest::newRow("no fields: sized for h:m:s")
            << 3600.0 << StampFormat{false, false, false, false} << StampFormat::clock;
    }

    void gutterWidthComesFromTheWidestSample()
    {
        QFETCH(double, duration);
        QFETCH(StampFormat, format);
        QFETCH(StampFormat, sampleFormat);
        auto editor = makeEditor();
        ManualTimer timer(duration);
        editor->setTimer(timer.engine);
        editor->setFormat(format);
        // With room for the mark a time of day is drawn after, and for an action's sign.
        const QString sample =
            StampMarker::clockMark() + q(StampFormatter::widestSample(duration, sampleFormat));
        const qreal advance =
            editor->gutter()->signRoom() +
            QFontMetricsF(editor->gutter()->stampFont()).horizontalAdvance(sample);
        // The text width is rounded up, 16 are added, and 24 is the least: a width of 70.3 gives
        // 71 + 16 = 87, while 5 gives 21 and so 24.
        QCOMPARE(editor->gutter()->preferredWidth(), std::max(std::ceil(advance) + 16, 24.0));
        // Both sides of the maximum above are whole numbers, so the conversion to int loses
        // nothing.
        QCOMPARE(editor->gutter()->width(), int(editor->gutter()->preferredWidth()));
    }

    void gutterFollowsTheTimersDuration()
    {
        auto editor = makeEditor();
        const qreal withoutTimer = editor->gutter()->preferredWidth();
        ManualTimer timer(3600);
        editor->setTimer(timer.engine);
        // Without a timer the gutter is already sized as for one hour, so attaching such a timer
        // does not make the text jump sideways.
        QCOMPARE(editor->gutter()->preferredWidth(), withoutTimer);
        // The duration changes on an engine already attached, so the gutter has to follow the
        // engine itself and not just the call to setTimer().
        timer.engine->setDuration(3600.0 * 1000);
        QVERIFY(editor->gutter()->preferredWidth() > withoutTimer);
    }

    void pendingLineWaitsForItsStamp_data()
    {
        QTest::addColumn<StampMode>("mode");
        QTest::addColumn<QString>("timerState");
        QTest::addColumn<bool>("pending");
        QTest::newRow("countdown, idle") << StampMode::countdown << "idle" << false;
        // A paused countdown still stamps typed text, as the test of typed lines shows, but its
        // time stands still, so the line is not reported as pending.
        QTest::newRow("countdown, paused") << StampMode::countdown << "paused" << false;
        QTest::newRow("countdown, running") << StampMode::countdown << "running" << true;
        QTest::newRow("clock, no timer") << StampMode::clock << "none" << true;
    }

    void pendingLineWaitsForItsStamp()
    {
        QFETCH(StampMode, mode);
        QFETCH(QString, timerState);
        QFETCH(bool, pending);
        auto editor = makeEditor();
        ManualTimer timer;
        editor->setStampMode(mode);
        if (timerState != QLatin1String("none"))
            editor->setTimer(timer.engine);
        // "paused" passes through here too, since the timer has to be started before it can be
        // paused below.
        if (timerState != QLatin1String("idle") && timerState != QLatin1String("none"))
            timer.engine->start();
        if (timerState == QLatin1String("paused"))
            timer.engine->pause();
        // The new note is one empty line with the caret in it, and that is the line that may be
        // waiting. The gutter's blinking must match the controller's answer in each row.
        QCOMPARE(editor->pendingStampLine().has_value(), pending);
        QCOMPARE(editor->gutter()->isBlinking(), pending);
        QTest::keyClicks(editor->textView(), QStringLiteral("a"));
        // Typing settles the line in all rows: it has its stamp, or, with the idle timer, has been
        // left without one.
        QCOMPARE(editor->pendingStampLine().has_value(), false);
        QCOMPARE(editor->gutter()->isBlinking(), false);
    }

    void widgetsDeletedByTheWindowLeaveAWorkingController()
    {
        NoteEditorController controller;
        controller.load({countdownLine(u"abc", 5)});
        // Stands for a window that deletes its child widgets. The text view goes with the editor
        // view, and the controller must neither use nor delete them afterwards.
        delete controller.editorView();
        QCOMPARE(controller.textView(), nullptr);
        // The text and its stamps do not depend on the widgets, so edits still work. "def" has no
        // stamp because countdown mode is on and there is no timer.
        controller.appendText(u"def");
        // Other parts may still ask for a refresh when the gutter is gone; the call must then do
        // nothing harmful.
        controller.refreshGutter(true);
        QCOMPARE(summary(controller), (QStringList{"abc@5", "def"}));
    }
};

QTEST_MAIN(NoteEditorControllerTest)
#include "NoteEditorControllerTest.moc"
