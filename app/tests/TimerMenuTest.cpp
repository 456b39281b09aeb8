// Tests of the Timer menu and the export: titles, check marks and enabled states that follow the
// timer and the editor, every shortcut pressed on the focused text, and the exported file.
#include "TimerMenu.h"
#include "AppTesting.h"
#include "FindBar.h"
#include "NoteWindow.h"
#include "PlayPauseButton.h"
#include "ResetButton.h"
#include "StampClock.h"
#include "TextExport.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUndoStack>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::ScriptedPrompts;
using Phase = TimerEngine::Phase;

// Runs note windows on a manual clock and scripted prompts, so neither real time nor a dialog is
// involved. The tests act on the timer or editor through a menu item, a button, a key press or a
// direct call, then check that the menu, the undo stack, the document's revision or the exported
// file agrees. The clock and the prompts are members shared by the test functions: init() renews
// the prompts before each run, while the clock keeps its time, so the checks work with differences
// rather than absolute times. Tests that press keys must first get the text focused through
// focusText().
Q_DECLARE_METATYPE(tavrinol::StampMode)
Q_DECLARE_METATYPE(tavrinol::TimerEngine::Phase)

namespace {

// The states a data row can ask for; setUp() brings a fresh timer into them.
enum class TimerSetup { idle, running, paused, overtime };

// Expects an idle timer. Running is what remains after start() when neither later branch applies;
// paused stops at once, with no time spent; overtime moves the clock 5 past the end, so a duration
// of 60 would advance it by 65. That advance acts on the clock shared by the whole test class,
// although it is passed as const here.
void setUp(TimerEngine &timer, const ManualEnvironment &time, TimerSetup setup)
{
    if (setup == TimerSetup::idle)
        return;
    timer.start();
    if (setup == TimerSetup::paused)
        timer.pause();
    if (setup == TimerSetup::overtime)
        time.advance(timer.duration() + 5);
}

// \a title without its mnemonic marks: "Save &As…" reads "Save As…".
QString withoutMnemonic(QString title)
{
    // The lookahead leaves a & at the very end alone, as it has no character to mark. The title is
    // taken by value, so the action keeps its own text.
    return title.remove(QRegularExpression(QStringLiteral("&(?=.)")));
}

// The item titled \a title in the window's menu bar (the status bar has items of the same names).
QAction *actionTitled(const NoteWindow &window, const QString &title)
{
    // Searches one level deep and returns the first match; submenus are not entered. Each entry of
    // the menu bar must open a menu, since its pointer is used unchecked.
    for (const QAction *menu : window.menuBar()->actions())
        for (QAction *action : menu->menu()->actions())
            if (withoutMnemonic(action->text()) == title)
                return action;
    // Callers check for null before using the result, so a renamed item fails the test rather than
    // crashing it.
    return nullptr;
}

} // namespace

// The macro specialises a Qt template and so must stand outside the unnamed namespace, after the
// enum and before the first test column that uses it.
Q_DECLARE_METATYPE(TimerSetup)

class TimerMenuTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    // Windows get a pointer to this object, so it has to outlive them; each test's window is a
    // local that is gone before init() assigns the next value.
    ScriptedPrompts prompts_;

    // Installs the scripted prompts before handing the window out, so a test can queue its answers
    // in prompts_ either before or after this call.
    std::unique_ptr<NoteWindow> makeWindow()
    {
        auto window = time_.newWindow();
        window->setPrompts(&prompts_);
        return window;
    }

    // The reference belongs to the window's document and is valid only as long as the window is.
    static NoteEditorController &editorOf(const NoteWindow &window)
    {
        return window.document().session().editor();
    }

    // Shows the window, makes it the active one and gives the text the keyboard focus.
    static TimedTextView *focusText(NoteWindow &window)
    {
        // Widgets receive the keyboard focus only in an active window, hence the order: show,
        // activate, wait, then focus. The result is null if activation times out or the focus ends
        // up elsewhere, and callers stop there, as key presses would otherwise prove nothing.
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        TimedTextView *view = editorOf(window).textView();
        view->setFocus();
        return QApplication::focusWidget() == view ? view : nullptr;
    }

    // A file that cannot be opened gives a marker text instead of an empty array, so it cannot
    // pass for an empty export in a comparison.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so answers and
    // recorded errors never leak from one row into the next.
    void init() { prompts_ = ScriptedPrompts(); }

    void itemsInOrder()
    {
        const auto window = makeWindow();
        QStringList titles;
        // Separators have no title to compare, so a dash stands for them and their places are
        // checked along with the items.
        for (const QAction *action : window->timerMenu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("-")
                                             : withoutMnemonic(action->text()));
        QCOMPARE(titles, (QStringList{"Start Timer",
                                      "Reset Timer",
                                      "Set Duration…",
                                      "-",
                                      "Show Hours",
                                      "Show Minutes",
                                      "Show Seconds",
                                      "Show Tenths",
                                      "Exact Time",
                                      "Minutes Only",
                                      "-",
                                      "Countdown Stamps",
                                      "Time of Day Stamps",
                                      "Media Position Stamps",
                                      "-",
                                      "Shift Stamps…",
                                      "Export as Text…",
                                      "-",
                                      "Start Recording",
                                      "Pause Recording",
                                      "Record Anew…",
                                      "Play from Here"}));
        // Being filled is not enough: actionTitled() finds items only through the menu bar, so the
        // menu has to hang there too.
        QVERIFY(window->menuBar()->actions().contains(window->timerMenu()->menuAction()));
    }

    void toggleFollowsPhase_data()
    {
        QTest::addColumn<TimerSetup>("setup");
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<QString>("buttonTitle");
        QTest::addColumn<bool>("resetEnabled");
        QTest::addColumn<Phase>("afterToggle");
        QTest::newRow("idle") << TimerSetup::idle << "Start Timer"
                              << "Start Timer" << false << Phase::running;
        QTest::newRow("running") << TimerSetup::running << "Pause Timer"
                                 << "Pause Timer" << true << Phase::paused;
        // The toolbar offers a paused timer as "Start Timer"; the menu says what happens.
        QTest::newRow("paused") << TimerSetup::paused << "Resume Timer"
                                << "Start Timer" << true << Phase::running;
        // Past zero the timer is still going, so this row expects the same titles and the same
        // toggle as the running row.
        QTest::newRow("overtime") << TimerSetup::overtime << "Pause Timer"
                                  << "Pause Timer" << true << Phase::paused;
    }

    void toggleFollowsPhase()
    {
        QFETCH(TimerSetup, setup);
        QFETCH(QString, menuTitle);
        QFETCH(QString, buttonTitle);
        QFETCH(bool, resetEnabled);
        QFETCH(Phase, afterToggle);
        const auto window = makeWindow();
        TimerEngine &timer = window->document().session().timer();
        // The timer changes after the window and its menu exist, so titles and enabled states read
        // below are right only if the menu follows the timer.
        setUp(timer, time_, setup);
        const TimerMenu &menu = *window->timerMenu();
        QCOMPARE(withoutMnemonic(menu.toggleAction()->text()), menuTitle);
        QCOMPARE(window->stampClock()->playPauseButton()->text(), buttonTitle);
        QCOMPARE(menu.resetAction()->isEnabled(), resetEnabled);

        menu.toggleAction()->trigger();
        QCOMPARE(timer.phase(), afterToggle);
        // After the toggle the timer is running or paused in all four rows, including the one that
        // began idle, so the reset item is enabled here and the trigger takes effect.
        menu.resetAction()->trigger();
        QCOMPARE(timer.phase(), Phase::idle);
        QCOMPARE(withoutMnemonic(menu.toggleAction()->text()), QStringLiteral("Start Timer"));
        QVERIFY(!menu.resetAction()->isEnabled());
    }

    void resetIsUndoable_data()
    {
        // The menu item and the toolbar button are separate ways to reset; rows of both kinds make
        // sure that each of them leaves a step on the undo stack.
        QTest::addColumn<TimerSetup>("setup");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("restartedBeforeUndo");
        QTest::newRow("running, menu") << TimerSetup::running << false << false;
        QTest::newRow("running, button") << TimerSetup::running << true << false;
        QTest::newRow("paused, menu") << TimerSetup::paused << false << false;
        QTest::newRow("overtime, button") << TimerSetup::overtime << true << false;
        // Restarted and typed on: the first Undo takes the line back, the second the reset.
        QTest::newRow("restarted, menu") << TimerSetup::running << false << true;
    }

    // A reset throws away the meeting's time: Undo must give the timer back as if it had never
    // been reset, so the lines written afterwards carry no times the note already has.
    void resetIsUndoable()
    {
        QFETCH(TimerSetup, setup);
        QFETCH(bool, byButton);
        QFETCH(bool, restartedBeforeUndo);
        const auto window = makeWindow();
        TimerEngine &timer = window->document().session().timer();
        NoteEditorController &editor = editorOf(*window);
        QUndoStack &undo = *window->undoStack();
        // Spends 100 and writes a line before the reset, so that Undo has a time to restore that
        // differs from the full duration, and a line that must survive.
        timer.start();
        time_.advance(100);
        editor.appendText(u"before the reset");
        if (setup == TimerSetup::paused)
            timer.pause();
        // With 100 already spent, another whole duration puts the timer 100 past its end.
        if (setup == TimerSetup::overtime)
            time_.advance(timer.duration());
        // Phase and remaining time are read just before the reset, as the values Undo is measured
        // against.
        const Phase phase = timer.phase();
        const double left = *timer.exactRemaining();

        if (byButton)
            window->stampClock()->resetButton()->click();
        else
            window->timerMenu()->resetAction()->trigger();
        QCOMPARE(timer.phase(), Phase::idle);
        // The reset has to be the top step, above the line typed earlier, or Undo would take that
        // line back instead.
        QCOMPARE(undo.undoText(), QStringLiteral("Reset Timer"));
        // Time goes on while the timer is reset; whether Undo must count these 30 depends on the
        // phase it restores.
        time_.advance(30);
        if (restartedBeforeUndo) {
            // Starting the timer adds no undo step: one undo() for the new line leaves the reset
            // on top for the undo() that follows in all rows.
            timer.start();
            editor.appendText(u"after a restart");
            undo.undo();
        }
        undo.undo();

        QCOMPARE(timer.phase(), phase);
        // A paused timer comes back with what it had, the duration less 100. One that was going
        // must also have lost the 30 that passed meanwhile, so it has the duration less 130 left,
        // as if the reset had never happened. The clock stands still from here on, so the same
        // value holds after Redo and Undo.
        const double expected = phase == Phase::paused ? left : left - 30;
        QCOMPARE(*timer.exactRemaining(), expected);
        // Redo resets once more; Undo gives the timer back again.
        undo.redo();
        QCOMPARE(timer.phase(), Phase::idle);
        undo.undo();
        QCOMPARE(timer.phase(), phase);
        QCOMPARE(*timer.exactRemaining(), expected);

        editor.appendText(u"after the undo");
        const std::vector<NoteSnapshot::Line> lines = editor.lines();
        // The first line and the new one; in the restarted row the line typed in between was
        // undone, so the count is two there as well.
        QCOMPARE(lines.size(), std::size_t(2));
        QVERIFY(lines.back().stamp && lines.back().stamp->remaining);
        // The new stamp has to come from the restored time: a timer left at its full duration
        // would give a larger value.
        QCOMPARE(*lines.back().stamp->remaining, expected);
    }

    // The keys themselves, pressed in the text: Ctrl+Shift+R resets, Ctrl+Z gives the timer back.
    // Run on xcb too.
    void resetKeyIsUndoneByUndoKey()
    {
        const auto window = makeWindow();
        TimerEngine &timer = window->document().session().timer();
        timer.start();
        time_.advance(100);
        editorOf(*window).appendText(u"first line");
        TimedTextView *view = focusText(*window);
        QVERIFY(view);
        QTest::keySequence(view, QKeySequence("Ctrl+Shift+R"));
        QCOMPARE(timer.phase(), Phase::idle);
        QTest::keySequence(view, QKeySequence("Ctrl+Z"));
        QCOMPARE(timer.phase(), Phase::running);
        QCOMPARE(*timer.exactRemaining(), timer.duration() - 100);
        // The text is unchanged, so Ctrl+Z took back the reset and not the typed line.
        QCOMPARE(view->document()->toRawText(), QStringLiteral("first line"));
    }

    void idleResetLeavesHistoryAlone()
    {
        const auto window = makeWindow();
        editorOf(*window).appendText(u"text");
        // The typed line may have left steps of its own, so the count is compared with this value
        // and not with zero. Resetting an idle timer must add none, or the user would have to undo
        // something that changed nothing.
        const int steps = window->undoStack()->count();
        window->timerMenu()->resetAction()->trigger();
        QCOMPARE(window->undoStack()->count(), steps);
    }

    void checkItemsFollowFormat()
    {
        const auto window = makeWindow();
        NoteEditorController &editor = editorOf(*window);
        const TimerMenu &menu = *window->timerMenu();
        // The arguments are hours, minutes, seconds and tenths, in that order, as the checks below
        // show.
        editor.setFormat(StampFormat(false, true, false, true));
        QCOMPARE(menu.hoursAction()->isChecked(), false);
        QCOMPARE(menu.minutesAction()->isChecked(), true);
        QCOMPARE(menu.secondsAction()->isChecked(), false);
        // Tenths keep their value while seconds are hidden, but cannot be changed.
        QCOMPARE(menu.tenthsAction()->isChecked(), true);
        QCOMPARE(menu.tenthsAction()->isEnabled(), false);

        // Showing seconds must bring back the tenths setting that was kept while they were hidden,
        // and make its item usable again.
        menu.secondsAction()->trigger();
        QCOMPARE(editor.format(), StampFormat(false, true, true, true));
        QVERIFY(menu.tenthsAction()->isEnabled());
        menu.tenthsAction()->trigger();
        menu.hoursAction()->trigger();
        // From false, true, true, true the two triggers clear tenths and set hours, which gives
        // true, true, true, false. That is neither preset, so both preset items have to be
        // unchecked below.
        QCOMPARE(editor.format(), StampFormat(true, true, true, false));
        QVERIFY(menu.hoursAction()->isChecked());
        QVERIFY(!menu.tenthsAction()->isChecked());

        // A preset is checked while the format is the preset's.
        QVERIFY(!menu.exactAction()->isChecked());
        QVERIFY(!menu.minutesOnlyAction()->isChecked());
        menu.minutesOnlyAction()->trigger();
        QCOMPARE(editor.format(), StampFormat::minutesOnly);
        QVERIFY(!menu.secondsAction()->isChecked());
        QVERIFY(menu.minutesOnlyAction()->isChecked());
        // Triggering a checkable action that is already checked would normally clear it. The
        // format still is the preset's, so the check must stay.
        menu.minutesOnlyAction()->trigger();
        QVERIFY(menu.minutesOnlyAction()->isChecked());
        menu.exactAction()->trigger();
        QCOMPARE(editor.format(), StampFormat::exact);
        QVERIFY(menu.tenthsAction()->isChecked());
        QVERIFY(menu.exactAction()->isChecked());
        QVERIFY(!menu.minutesOnlyAction()->isChecked());
        // The exact preset includes tenths, so taking them away leaves the preset and must clear
        // its check, although the preset item itself was not touched.
        menu.tenthsAction()->trigger();
        QVERIFY(!menu.exactAction()->isChecked());
    }

    void shortcutFiresInText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("keys");
        // The File keys the README promises, whatever the platform theme binds (without a desktop
        // theme some standard keys are empty).
        const QList<std::pair<const char *, QKeySequence>> rows = {
            {"New", QKeySequence("Ctrl+N")},
            {"Open…", QKeySequence("Ctrl+O")},
            {"Save", QKeySequence("Ctrl+S")},
            {"Save As…", QKeySequence("Ctrl+Shift+S")},
            {"Close", QKeySequence("Ctrl+W")},
            {"Quit", QKeySequence("Ctrl+Q")},
            {"Copy with Timestamps", QKeySequence("Ctrl+Shift+C")},
            {"Pause Timer", QKeySequence("Ctrl+Shift+P")},
            {"Reset Timer", QKeySequence("Ctrl+Shift+R")},
            {"Show Hours", QKeySequence("Ctrl+1")},
            {"Show Minutes", QKeySequence("Ctrl+2")},
            {"Show Seconds", QKeySequence("Ctrl+3")},
            {"Show Tenths", QKeySequence("Ctrl+4")},
            {"Exact Time", QKeySequence("Ctrl+0")},
            {"Minutes Only", QKeySequence("Ctrl+9")},
            {"Countdown Stamps", QKeySequence("Ctrl+Shift+T")},
            {"Time of Day Stamps", QKeySequence("Ctrl+Shift+D")},
            {"Media Position Stamps", QKeySequence("Ctrl+Shift+O")},
            {"Export as Text…", QKeySequence("Ctrl+E")},
            {"Set Duration…", QKeySequence("Ctrl+Shift+M")},
            {"Find…", QKeySequence("Ctrl+F")},
            {"Find Next", QKeySequence("F3")},
            {"Find Previous", QKeySequence("Shift+F3")},
            {"Replace…", QKeySequence("Ctrl+H")},
            {"Find in Notes…", QKeySequence("Ctrl+Shift+F")},
            {"Go to Line…", QKeySequence("Ctrl+L")},
            {"Go to Time…", QKeySequence("Ctrl+Shift+L")},
            {"Zoom In", QKeySequence("Ctrl++")},
            {"Zoom Out", QKeySequence("Ctrl+-")},
            {"Print…", QKeySequence("Ctrl+P")},
        };
        // The title serves both as the row's name and as the text actionTitled() looks for.
        // Several titles hold a non-ASCII ellipsis, so the bytes are decoded as UTF-8.
        for (const auto &[title, keys] : rows)
            QTest::newRow(title) << QString::fromUtf8(title) << keys;
    }

    // The text view claims some keys before window shortcuts see them (copy, paste, word moves
    // and selections of the platform's keyboard scheme): each command's key must reach its item
    // while the text has the focus, and must not reach the text. Run on xcb too (see
    // CMakeLists.txt), since the offscreen platform uses another keyboard scheme than the Linux
    // desktops.
    void shortcutFiresInText()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, keys);
        const auto window = makeWindow();
        // The timer must run first: only then is the toggle titled "Pause Timer", as its row
        // expects, and the reset item enabled. A disabled item would not fire.
        window->document().session().timer().start();
        editorOf(*window).appendText(u"first line");
        TimedTextView *view = focusText(*window);
        QVERIFY(view);
        QAction *action = actionTitled(*window, title);
        QVERIFY(action);
        // The usual key comes first, so the menu shows it; the platform may add its own after it.
        QCOMPARE(action->shortcut(), keys);
        // For the export row: an empty answer acts as a cancelled dialog, so the command fires
        // without writing a file.
        prompts_.exportPaths = {std::nullopt};
        const QString before = view->document()->toRawText();

        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keySequence(view, keys);
        // Exactly one: a key claimed by two enabled items is ambiguous to Qt and triggers neither,
        // and a key the text view kept for itself would also give zero.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(view->document()->toRawText(), before);
    }

    // Ctrl+R is Replace in other editors: pressed in the text it opens the replace row and never
    // starts the microphone, whose key no text command uses. Run on xcb too.
    void replaceKeyNeverRecords()
    {
        const auto window = makeWindow();
        editorOf(*window).appendText(u"first line");
        TimedTextView *view = focusText(*window);
        QVERIFY(view);
        QAction *record = actionTitled(*window, QStringLiteral("Start Recording"));
        QVERIFY(record);
        QCOMPARE(record->shortcut(), QKeySequence("Ctrl+Alt+R"));
        QAction *replace = actionTitled(*window, QStringLiteral("Replace…"));
        QVERIFY(replace);
        // Looks through the whole list, because shortcut() returns just the first key, which for
        // this item is Ctrl+H.
        QVERIFY(replace->shortcuts().contains(QKeySequence("Ctrl+R")));
        // No other item claims either key.
        for (const QAction *menu : window->menuBar()->actions())
            for (const QAction *action : menu->menu()->actions()) {
                if (action != replace)
                    QVERIFY2(!action->shortcuts().contains(QKeySequence("Ctrl+R")),
                             qPrintable(action->text()));
                if (action != record)
                    QVERIFY2(!action->shortcuts().contains(QKeySequence("Ctrl+Alt+R")),
                             qPrintable(action->text()));
            }
        const QString before = view->document()->toRawText();

        QSignalSpy recorded(record, &QAction::triggered);
        QSignalSpy replaced(replace, &QAction::triggered);
        QTest::keySequence(view, QKeySequence("Ctrl+R"));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(recorded.count(), 0);
        // A widget counts as visible only if its parents are shown too; focusText() has already
        // shown the window. The second check tells the replace row from a bar opened for finding
        // alone.
        QVERIFY(window->findBar()->isVisible());
        QVERIFY(window->findBar()->replacementField()->isVisible());
        QCOMPARE(view->document()->toRawText(), before);
    }

    // The Edit keys the text itself handles, named in the menu as every desktop names them,
    // whatever the platform theme binds.
    void editMenuShowsTheUsualKeys_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("keys");
        const QList<std::pair<const char *, QKeySequence>> rows = {
            {"Undo", QKeySequence("Ctrl+Z")},  {"Redo", QKeySequence("Ctrl+Shift+Z")},
            {"Cut", QKeySequence("Ctrl+X")},   {"Copy", QKeySequence("Ctrl+C")},
            {"Paste", QKeySequence("Ctrl+V")}, {"Select All", QKeySequence("Ctrl+A")},
        };
        for (const auto &[title, keys] : rows)
            QTest::newRow(title) << QString::fromUtf8(title) << keys;
    }
    void editMenuShowsTheUsualKeys()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, keys);
        const auto window = makeWindow();
        QAction *action = actionTitled(*window, title);
        QVERIFY(action);
        // Only the first key is compared, the one a menu displays. Nothing is pressed here, since
        // the text handles these keys itself.
        QCOMPARE(action->shortcut(), keys);
    }

    void tenthsKeyDoesNothingWhileSecondsHidden()
    {
        const auto window = makeWindow();
        NoteEditorController &editor = editorOf(*window);
        // Hiding seconds disables the tenths item, which is the state under test.
        editor.setFormat(StampFormat(true, true, false, false));
        TimedTextView *view = focusText(*window);
        QVERIFY(view);
        // Read after setFormat(), so that only the key press can make a difference. The press must
        // change neither the format nor the revision, and must not type a 4 into the text.
        const int revision = window->document().revision();

        QTest::keySequence(view, QKeySequence("Ctrl+4"));
        QCOMPARE(editor.format(), StampFormat(true, true, false, false));
        QCOMPARE(view->document()->toRawText(), QString());
        QCOMPARE(window->document().revision(), revision);
    }

    void choosingCurrentModeChangesNothing_data()
    {
        QTest::addColumn<StampMode>("mode");
        // Just these two modes, because the test picks the opposite item from the same pair; a
        // third mode would need its own choice there.
        QTest::newRow("countdown") << StampMode::countdown;
        QTest::newRow("time of day") << StampMode::clock;
    }

    void choosingCurrentModeChangesNothing()
    {
        QFETCH(StampMode, mode);
        const auto window = makeWindow();
        NoteEditorController &editor = editorOf(*window);
        editor.setStampMode(mode);
        // Taken after the mode is set, since setting it may itself count as a change to the
        // document.
        const int revision = window->document().revision();
        const TimerMenu &menu = *window->timerMenu();
        QAction *same = mode == StampMode::clock ? menu.timeOfDayAction() : menu.countdownAction();
        QAction *other = mode == StampMode::clock ? menu.countdownAction() : menu.timeOfDayAction();

        // The current mode is the checked one of the two, also after choosing it again.
        QVERIFY(same->isCheckable() && other->isCheckable());
        QVERIFY(same->isChecked());
        QVERIFY(!other->isChecked());
        same->trigger();
        QCOMPARE(editor.stampMode(), mode);
        QCOMPARE(window->document().revision(), revision);
        // Choosing the current mode again must not clear its check, as a plain checkable item
        // would, nor mark the note as changed.
        QVERIFY(same->isChecked());
        other->trigger();
        QVERIFY(editor.stampMode() != mode);
        // A real change of mode counts as exactly one revision.
        QCOMPARE(window->document().revision(), revision + 1);
        QVERIFY(other->isChecked());
        QVERIFY(!same->isChecked());
        // A change from elsewhere (the toolbar's picker) moves the check too.
        editor.setStampMode(mode);
        QVERIFY(same->isChecked());
        QVERIFY(!other->isChecked());
    }

    void emptyWithoutSession()
    {
        // The menu is declared before the document and stays alive when the document goes, the
        // order of destruction this test is about.
        TimerMenu menu;
        QVERIFY(menu.actions().isEmpty());
        auto document = std::make_unique<TimedNoteDocument>(time_.environment());
        menu.setSession(&document->session());
        // Separators are counted too. That is five fewer than the 22 entries itemsInOrder() finds
        // in a window's menu, so a change to the menu may need both numbers adjusted.
        QCOMPARE(menu.actions().size(), 17);
        // The window's menu bar outlives its document: the items go with the session.
        document.reset();
        QVERIFY(menu.actions().isEmpty());
        // The accessor must turn null along with the items rather than hand out a pointer to a
        // deleted action.
        QVERIFY(!menu.toggleAction());
        // Clearing the session again after it has been destroyed must be harmless, and must not
        // touch the old one.
        menu.setSession(nullptr);
        QVERIFY(menu.actions().isEmpty());
    }

    void exportWritesWholeNote_data()
    {
        QTest::addColumn<bool>("selectFirstLine");
        QTest::newRow("empty selection") << false;
        QTest::newRow("one line selected") << true;
    }

    void exportWritesWholeNote()
    {
        QFETCH(bool, selectFirstLine);
        QTemporaryDir folder;
        const auto window = makeWindow();
        NoteEditorController &editor = editorOf(*window);
        window->document().session().timer().start();
        // Text outside ASCII makes a wrong encoding show up in the written bytes.
        editor.appendText(u"Grüße ☕");
        time_.advance(75);
        editor.appendText(u"second line");
        if (selectFirstLine) {
            QTextCursor cursor(editor.textView()->document());
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            editor.textView()->setTextCursor(cursor);
            // Proves that the selection matters to stampedText(): if both calls gave the same
            // text, this row could not tell a whole export from one of the selection.
            QVERIFY(editor.stampedText(true) != editor.stampedText(false));
        }
        const QString target = folder.filePath(QStringLiteral("out.txt"));
        QFile old(target);
        // The old file is longer than the export, so writing over it without cutting it off would
        // leave a tail that the comparison below catches.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older export that is longer than the new one, to be replaced\n");
        old.close();
        prompts_.exportPaths = {target};

        QVERIFY(window->timerMenu()->exportAction());
        QVERIFY(window->exportAsText());
        const QByteArray written = readFile(target);
        // Compares all bytes with the stamped text of the whole note, asked for with false
        // whatever is selected, so the selected row expects the same as the other.
        QCOMPARE(written, QString::fromStdU16String(editor.stampedText(false)).toUtf8());
        QVERIFY(written.contains("Grüße ☕"));
        QVERIFY(written.contains("second line"));
        QVERIFY(prompts_.errors.isEmpty());
    }

    void exportProposesNoteFolder()
    {
        const auto window = makeWindow();
        // One cancelled answer for each of the two exportAsText() calls below; a cancelled export
        // returns false but reports no error.
        prompts_.exportPaths = {std::nullopt, std::nullopt};
        QVERIFY(!window->exportAsText());
        window->setFile(QStringLiteral("/some/folder/note.md"), true);
        QVERIFY(!window->exportAsText());
        // A note without a file is offered the documents folder, one with a file its own folder.
        // The proposed name is the same in both cases and does not follow the note's name. The
        // note's path need not exist, as nothing is written.
        QCOMPARE(prompts_.proposedExportPaths,
                 (QStringList{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                  QStringLiteral("/tavrinol.txt"),
                              QStringLiteral("/some/folder/tavrinol.txt")}));
        QVERIFY(prompts_.errors.isEmpty());
    }

    // A failed write must not pass for an export: the user is told why, the note is unaffected.
    void exportFailureIsShown()
    {
        QTemporaryDir folder;
        const auto window = makeWindow();
        editorOf(*window).appendText(u"text");
        const int revision = window->document().revision();
        // The folder "missing" is never created, so the file cannot be opened for writing.
        const QString target = folder.filePath(QStringLiteral("missing/out.txt"));
        prompts_.exportPaths = {target};

        QVERIFY(!window->exportAsText());
        QCOMPARE(prompts_.errors.size(), 1);
        // The message has to name the path, while the cause is kept apart in the reason field.
        QVERIFY2(prompts_.errors.first().message.contains(target),
                 qPrintable(prompts_.errors.first().message));
        QVERIFY(!prompts_.errors.first().reason.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(window->document().revision(), revision);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code is included at the end,
// where the complete class is known; without it the program would not link.
TAVRINOL_TEST_MAIN(TimerMenuTest)

#include "TimerMenuTest.moc"
