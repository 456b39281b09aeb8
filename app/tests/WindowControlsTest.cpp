// Tests of the window's controls: status bar and tooltip texts, width thresholds, the stamp mode
// picker, the detail menu, the timer clock, the duration panel and the copy button.
#include "AppTesting.h"
#include "ControlTexts.h"
#include "CopyStampsButton.h"
#include "DetailMenu.h"
#include "DurationEditor.h"
#include "NoteTestSupport.h"
#include "NoteWindow.h"
#include "PlayPauseButton.h"
#include "ResetButton.h"
#include "StampClock.h"
#include "StampModePicker.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"
#include "WallClock.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolTip>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using Phase = TimerEngine::Phase;

// QTest::addColumn, newRow and QFETCH carry their values through Qt's metatype system, so each
// non-Qt type used as a column has to be declared here. The macro specializes a template of Qt's,
// which is why it stands at global scope with full names and comes before the first data function.
Q_DECLARE_METATYPE(std::optional<tavrinol::LineStamp>)
Q_DECLARE_METATYPE(tavrinol::StampMode)
Q_DECLARE_METATYPE(tavrinol::StampFormat)
Q_DECLARE_METATYPE(tavrinol::TimerEngine::Phase)

namespace {

// 2024-03-05 09:15:02.375 in the zone the test runs in (it runs in several).
const Instant morning = tavrinol::testing::localInstant(2024, 3, 5, 9, 15, 2, 375);

// The wall-clock part is fixed and only the seconds left vary, so a text that shows the time of
// day instead of the countdown is noticed at once. A negative value stands for time past the
// planned end.
LineStamp countdownStamp(double remaining)
{
    return LineStamp(remaining, morning, StampMode::countdown);
}

} // namespace

// QTest runs each private slot as a test and calls the slot with the same name plus _data first,
// to fill that test's table. The clock in time_ belongs to the test object and not to one test, so
// an advance made in one slot still holds in the later ones; expectations should rest on
// differences in time, not on an absolute reading.
class WindowControlsTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    // Each call gives a fresh window tied to the shared manual time, so moving time_ moves the
    // window's timer too. The caller owns the window, and it goes away at the end of the test.
    std::unique_ptr<NoteWindow> makeWindow() { return time_.newWindow(); }

private slots:
    void caretStampDescription_data()
    {
        // The column types must match the streamed values exactly, since QTest does not convert
        // between them. That is why the rows below wrap their stamps in std::optional and use a
        // typed empty value.
        QTest::addColumn<std::optional<LineStamp>>("stamp");
        QTest::addColumn<StampMode>("mode");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("text");
        const std::optional<LineStamp> none;
        QTest::newRow("none, clock mode")
            << none << StampMode::clock << Phase::idle << "no stamp yet";
        QTest::newRow("none, timer running")
            << none << StampMode::countdown << Phase::running << "no stamp yet";
        // Only countdown mode with an idle timer gives this reason for an empty stamp. In clock or
        // media mode the timer's phase does not matter.
        QTest::newRow("none, timer idle") << none << StampMode::countdown << Phase::idle
                                          << "line written before the timer started";
        QTest::newRow("clock stamp without time")
            << std::optional(LineStamp(std::nullopt, std::nullopt, StampMode::clock))
            << StampMode::clock << Phase::idle << "no clock time on this line";
        // The stamp's own mode decides the wording, not the editor's current one, so the two
        // differ in this row. The time 09:15:02.375 is cut to tenths, giving .3 where rounding
        // would give .4.
        QTest::newRow("clock stamp")
            << std::optional(LineStamp(std::nullopt, morning, StampMode::clock))
            << StampMode::countdown << Phase::idle << "started at 09:15:02.3";
        // The wall-clock time is present here but must not be used in place of the seconds that a
        // countdown stamp lacks.
        QTest::newRow("countdown stamp without seconds")
            << std::optional(LineStamp(std::nullopt, morning, StampMode::countdown))
            << StampMode::countdown << Phase::running << "no countdown on this line";
        // 1234.56 seconds are 20 minutes and 34.56 seconds; the tenths are cut to .5, not rounded
        // to .6.
        QTest::newRow("countdown stamp")
            << std::optional(countdownStamp(1234.56)) << StampMode::clock << Phase::paused
            << "started with 00:20:34.5 left";
        // The sign goes in front of the whole text and the digits come from the size of the value:
        // 65 seconds are 00:01:05.0.
        QTest::newRow("overtime stamp")
            << std::optional(countdownStamp(-65)) << StampMode::countdown << Phase::overtime
            << "started with -00:01:05.0 left";
        QTest::newRow("none, media mode")
            << none << StampMode::media << Phase::idle << "no stamp yet";
        // 3754.56 seconds are 1 hour, 2 minutes and 34.56 seconds, again cut to tenths.
        QTest::newRow("media stamp")
            << std::optional(LineStamp::media(3754.56, morning)) << StampMode::countdown
            << Phase::idle << "written at 01:02:34.5 in the media";
        // The 12 is in the countdown field. A media stamp must not pass it off as a position in
        // the media.
        QTest::newRow("media stamp without position")
            << std::optional(LineStamp(12, morning, StampMode::media)) << StampMode::media
            << Phase::running << "no media position on this line";
    }
    void caretStampDescription()
    {
        QFETCH(std::optional<LineStamp>, stamp);
        QFETCH(StampMode, mode);
        QFETCH(Phase, phase);
        QFETCH(QString, text);
        QCOMPARE(ControlTexts::caretStampDescription(stamp, mode, phase), text);
    }

    void detailLabel_data()
    {
        QTest::addColumn<StampFormat>("format");
        QTest::addColumn<QString>("label");
        QTest::newRow("exact") << StampFormat::exact << "h:m:s.1";
        QTest::newRow("clock") << StampFormat::clock << "h:m:s";
        QTest::newRow("minutes only") << StampFormat::minutesOnly << "m";
        QTest::newRow("seconds and tenths") << StampFormat(false, false, true, true) << "s.1";
        // Tenths need seconds to hang on, so a format with tenths alone shows nothing and counts
        // as hidden.
        QTest::newRow("tenths alone") << StampFormat(false, false, false, true) << "stamps hidden";
        // Parts that are switched off leave no gap: hours and seconds are joined directly by one
        // colon.
        QTest::newRow("hours and seconds") << StampFormat(true, false, true, false) << "h:s";
    }
    void detailLabel()
    {
        QFETCH(StampFormat, format);
        QFETCH(QString, label);
        QCOMPARE(ControlTexts::detailLabel(format), label);
    }

    void copyHelp_data()
    {
        QTest::addColumn<StampFormat>("format");
        QTest::addColumn<std::optional<LineStamp>>("stamp");
        QTest::addColumn<QString>("help");
        // The stamp is present, but the format shows none of it, so the help must promise plain
        // text.
        QTest::newRow("stamps hidden")
            << StampFormat(false, false, false, true) << std::optional(countdownStamp(1500))
            << "Copy the selection without timestamps (Ctrl+Shift+C)";
        // Without a stamp on the caret's line there is nothing to build an example from, so the
        // help falls back to a general sentence.
        QTest::newRow("caret line unstamped")
            << StampFormat::clock << std::optional<LineStamp>()
            << "Copy timestamps where present; unstamped text stays plain (Ctrl+Shift+C)";
        // 1500 seconds are 25 minutes, and the example uses the same format the copy will have.
        QTest::newRow("minutes only")
            << StampFormat::minutesOnly << std::optional(countdownStamp(1500))
            << "Copy the selection with timestamps as shown, like [25] (Ctrl+Shift+C)";
        // This stamp has neither seconds nor a mode, so the example comes from its wall-clock
        // time. The clock format leaves out the tenths, turning 09:15:02.375 into 09:15:02.
        QTest::newRow("clock stamp")
            << StampFormat::clock << std::optional(LineStamp(std::nullopt, morning, std::nullopt))
            << "Copy the selection with timestamps as shown, like [09:15:02] (Ctrl+Shift+C)";
    }
    void copyHelp()
    {
        QFETCH(StampFormat, format);
        QFETCH(std::optional<LineStamp>, stamp);
        QFETCH(QString, help);
        QCOMPARE(ControlTexts::copyHelp(format, stamp), help);
    }

    void timerTooltipsNameTheirShortcuts()
    {
        // The tooltip names what a click will do, not the current state. Overtime counts as
        // running, so it offers Pause.
        QCOMPARE(ControlTexts::playPauseHelp(Phase::paused),
                 QStringLiteral("Start the timer (Ctrl+Shift+P)"));
        QCOMPARE(ControlTexts::playPauseHelp(Phase::overtime),
                 QStringLiteral("Pause the timer (Ctrl+Shift+P)"));
        QCOMPARE(ControlTexts::resetHelp(), QStringLiteral("Reset the timer (Ctrl+Shift+R)"));
    }

    void statusBarFollowsTheCaret()
    {
        auto window = makeWindow();
        StatusBar *bar = window->noteStatusBar();
        QCOMPARE(bar->lineText(), QStringLiteral("Line 1 of 1"));
        QCOMPARE(bar->stampText(), QStringLiteral("line written before the timer started"));
        // Nothing is typed and the caret does not move, so the bar has to listen to the timer as
        // well as to the editor.
        window->document().session().timer().start();
        QCOMPARE(bar->stampText(), QStringLiteral("no stamp yet"));
        // The stamp alone changes: the line and the count stay as they were.
        QTest::keyClick(window->document().session().editor().textView(), Qt::Key_A);
        QCOMPARE(bar->lineText(), QStringLiteral("Line 1 of 1"));
        // The first character stamps the line. Manual time has not moved since the start, so the
        // full hour is still left.
        QCOMPARE(bar->stampText(), QStringLiteral("started with 01:00:00.0 left"));
        window->document().session().editor().appendText(u"one\ntwo\nthree");
        // The appended text starts on a line of its own after the typed one, making 1 + 3 = 4
        // lines, and the caret ends on the last of them.
        QCOMPARE(bar->lineText(), QStringLiteral("Line 4 of 4"));
        QCOMPARE(bar->stampText(), QStringLiteral("started with 01:00:00.0 left"));
    }

    // The line and stamp texts stand together at the start, with or without a notice; the
    // notice's room once pushed the stamp text to the middle of the bar.
    void statusBarTextsStandTogether()
    {
        auto window = makeWindow();
        window->resize(720, 520);
        window->show();
        // The labels get their final geometry from the layout, so the test waits until the window
        // is on screen before measuring.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        StatusBar *bar = window->noteStatusBar();
        // Finds a label by the text it shows, so the test needs no access to the bar's inner
        // widgets. It returns null if no label matches.
        const auto labelShowing = [bar](const QString &text) -> QLabel * {
            for (QLabel *label : bar->findChildren<QLabel *>())
                if (label->text() == text)
                    return label;
            return nullptr;
        };
        QLabel *line = labelShowing(bar->lineText());
        QLabel *stamp = labelShowing(bar->stampText());
        // QVERIFY leaves the test on failure, so the pointers are not used below when a label was
        // not found.
        QVERIFY(line && stamp);
        // QRect::right() is the last pixel inside the rectangle, so labels that touch give a gap
        // of 1 and overlapping ones give 0 or less.
        const int gap = stamp->geometry().left() - line->geometry().right();
        QVERIFY2(gap > 0 && gap <= 24, qPrintable(QString::number(gap)));
        // At this width the free room must lie between the stamp text and the detail menu, at
        // least 100 pixels of it.
        QVERIFY(stamp->geometry().right() < bar->detailMenu()->geometry().left() - 100);
    }

    void widthThresholds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("titles");
        // The rows sit on both sides of each limit, which shows that 620 and 700 themselves belong
        // to the wider layout.
        QTest::newRow("619") << 619 << false << false;
        QTest::newRow("620") << 620 << true << false;
        QTest::newRow("699") << 699 << true << false;
        QTest::newRow("700") << 700 << true << true;
    }
    void widthThresholds()
    {
        QFETCH(int, width);
        QFETCH(bool, reset);
        QFETCH(bool, titles);
        auto window = makeWindow();
        window->show();
        window->resize(width, 500);
        // The window system may apply a resize later, so the test waits for the width before
        // looking at what depends on it.
        QTRY_COMPARE(window->width(), width);
        // isVisibleTo asks whether the button would show if the window did, so the answer does not
        // depend on the window being exposed yet.
        QCOMPARE(window->stampClock()->resetButton()->isVisibleTo(window.get()), reset);
        QCOMPARE(window->stampModePicker()->showsTitles(), titles);
        // The picker's own answer and the style really set on a segment are checked separately, as
        // they could drift apart.
        QCOMPARE(window->stampModePicker()->countdownSegment()->toolButtonStyle(),
                 titles ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }

    void stampModePickerSwitchesTheToolbar()
    {
        // Moves the clock off its starting point, so that the refresh check further down is made
        // partway through a second.
        time_.clock->advance(0.4);
        auto window = makeWindow();
        window->show();
        NoteEditorController &editor = window->document().session().editor();
        StampModePicker *picker = window->stampModePicker();
        QCOMPARE(picker->toolTip(),
                 QStringLiteral("New lines are stamped with the time left on the timer"));
        QVERIFY(window->stampClock()->timerClock()->isVisibleTo(window.get()));
        picker->clockSegment()->click();
        QCOMPARE(editor.stampMode(), StampMode::clock);
        QCOMPARE(picker->toolTip(),
                 QStringLiteral("New lines are stamped with the time of day, timer or not"));
        QVERIFY(!window->stampClock()->timerClock()->isVisibleTo(window.get()));
        QVERIFY(window->stampClock()->wallClock()->isVisibleTo(window.get()));
        QCOMPARE(window->stampClock()->wallClock()->toolTip(),
                 QStringLiteral("Time of day — what the next line will be stamped with"));
        // Shown, the time of day is refreshed as its next second begins (the window's clock is
        // some way into one); hidden, not at all, so it never wakes the program for nothing.
        const auto into = std::chrono::duration_cast<std::chrono::milliseconds>(
                              time_.clock->now().time_since_epoch()) %
                          std::chrono::seconds(1);
        // If the clock is 400 ms into a second, the next one begins in 600 ms, and the extra
        // millisecond puts the refresh just past the boundary: 601 ms.
        const auto next = std::chrono::seconds(1) - into + std::chrono::milliseconds(1);
        const std::optional<std::chrono::milliseconds> due =
            window->stampClock()->wallClock()->nextRefresh();
        QVERIFY(due);
        // The refresh may be due up to 100 ms earlier than computed but not later. With the
        // numbers above, 501 to 601 ms pass.
        QVERIFY2(*due <= next && *due >= next - std::chrono::milliseconds(100),
                 qPrintable(QStringLiteral("%1 of %2").arg(due->count()).arg(next.count())));
        // The third segment shows media-position mode, chosen here or from the Timer menu (the
        // picker showed Countdown pressed in it).
        picker->mediaSegment()->click();
        QCOMPARE(editor.stampMode(), StampMode::media);
        QVERIFY(picker->mediaSegment()->isChecked());
        // The mode is now set on the editor, not by a click, to show that the picker follows
        // changes made elsewhere.
        editor.setStampMode(StampMode::clock);
        QVERIFY(picker->clockSegment()->isChecked());
        editor.setStampMode(StampMode::media);
        QVERIFY(picker->mediaSegment()->isChecked() && !picker->countdownSegment()->isChecked());
        picker->countdownSegment()->click();
        // Going back to the countdown hides the time of day, so no refresh may remain planned.
        QVERIFY(!window->stampClock()->wallClock()->nextRefresh());
        // Each segment keeps its own tooltip, whichever is chosen (both showed the chosen one's).
        QCOMPARE(picker->countdownSegment()->toolTip(),
                 QStringLiteral("New lines are stamped with the time left on the timer"));
        QCOMPARE(picker->clockSegment()->toolTip(),
                 QStringLiteral("New lines are stamped with the time of day, timer or not"));
    }

    // A tooltip on screen says what holds now, not what held when it opened.
    void tooltipOnScreenFollowsTheTimer_data()
    {
        QTest::addColumn<bool>("playButton"); // else the timer clock
        QTest::addColumn<QString>("after");
        QTest::newRow("timer clock, reset in overtime")
            << false << "Timer not started — click to set the duration";
        QTest::newRow("play button, reset in overtime") << true << "Start the timer (Ctrl+Shift+P)";
    }
    void tooltipOnScreenFollowsTheTimer()
    {
        QFETCH(bool, playButton);
        QFETCH(QString, after);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TimerEngine &timer = window->document().session().timer();
        timer.start();
        // Taking the duration from the timer puts it five seconds into overtime whatever the
        // default is.
        time_.advance(timer.duration() + 5);
        // The two controls have different types, so one branch is cast to QWidget to give the
        // conditional a common type.
        QWidget *control = playButton
                               ? static_cast<QWidget *>(window->stampClock()->playPauseButton())
                               : window->stampClock()->timerClock();
        // Opens the tooltip directly, without relying on a mouse or the hover delay, and with the
        // control as its owner.
        QToolTip::showText(control->mapToGlobal(QPoint(2, 2)), control->toolTip(), control);
        QTRY_VERIFY(QToolTip::isVisible());

        timer.reset();
        // The control's stored tooltip is checked first, then the one on screen, which must change
        // in place without closing.
        QCOMPARE(control->toolTip(), after);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), after);
        // QToolTip is shared by the whole application, so the tip is hidden before the next row
        // opens its own.
        QToolTip::hideText();
    }

    void detailMenuWritesTheFormat()
    {
        auto window = makeWindow();
        NoteEditorController &editor = window->document().session().editor();
        DetailMenu *menu = window->noteStatusBar()->detailMenu();
        editor.setFormat(StampFormat(false, false, true, true));
        QCOMPARE(menu->text(), QStringLiteral("s.1"));
        // The action is a toggle: it takes seconds out of the format and leaves tenths set alone.
        menu->secondsAction()->trigger();
        QCOMPARE(editor.format(), StampFormat(false, false, false, true));
        QCOMPARE(menu->text(), QStringLiteral("stamps hidden"));
        // Tenths stay checked but cannot be changed while seconds are off, so the choice is kept
        // although it shows nothing.
        QVERIFY(menu->tenthsAction()->isChecked());
        QVERIFY(!menu->tenthsAction()->isEnabled());
        // The presets replace the whole format, whatever single parts were set before.
        menu->minutesOnlyAction()->trigger();
        QCOMPARE(editor.format(), StampFormat::minutesOnly);
        menu->exactAction()->trigger();
        QCOMPARE(menu->text(), QStringLiteral("h:m:s.1"));
    }

    void timerControlsFollowThePhase()
    {
        auto window = makeWindow();
        TimerEngine &timer = window->document().session().timer();
        StampClock *controls = window->stampClock();
        TimerClock *clock = controls->timerClock();
        timer.setDuration(60);
        QCOMPARE(clock->text(), QStringLiteral("00:01:00"));
        QCOMPARE(clock->toolTip(), QStringLiteral("Timer not started — click to set the duration"));
        // An idle timer has nothing to reset; the button is enabled once the timer has started.
        QVERIFY(!controls->resetButton()->isEnabled());
        controls->playPauseButton()->click();
        QCOMPARE(timer.phase(), Phase::running);
        QCOMPARE(controls->playPauseButton()->text(), QStringLiteral("Pause Timer"));
        QCOMPARE(clock->toolTip(), QStringLiteral("Time left — click to set the duration"));
        QVERIFY(controls->resetButton()->isEnabled());
        // 60 seconds planned minus 125 passed leaves -65, shown as -00:01:05.
        time_.advance(125);
        QCOMPARE(clock->text(), QStringLiteral("-00:01:05"));
        QCOMPARE(clock->toolTip(),
                 QStringLiteral("Over the planned time — click to set the duration"));
        // Compares with the application's own colour for this kind of widget, so the test asks for
        // a different colour in overtime without tying itself to a certain one.
        QVERIFY(clock->palette().color(QPalette::ButtonText) !=
                QApplication::palette(clock).color(QPalette::ButtonText));
        // Pausing in overtime makes the phase paused, and the tooltip then says so instead of
        // speaking of the planned time.
        controls->playPauseButton()->click();
        QCOMPARE(clock->toolTip(), QStringLiteral("Paused — click to set the duration"));
        QCOMPARE(controls->playPauseButton()->text(), QStringLiteral("Start Timer"));
        controls->resetButton()->click();
        QCOMPARE(timer.phase(), Phase::idle);
        // Reset keeps the duration that was set and shows it in full again, not zero and not the
        // default hour.
        QCOMPARE(clock->text(), QStringLiteral("00:01:00"));
    }

    void durationEditorShowsTheTimer_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("1h30") << 5400.0 << 1 << 30 << 0;
        // 90000 seconds are 25 hours. The hours stepper must hold more than a day, or opening the
        // panel on such a note would show a cut value.
        QTest::newRow("25 hours from a note") << 90000.0 << 25 << 0 << 0;
        // 3725 = 1 × 3600 + 2 × 60 + 5.
        QTest::newRow("seconds") << 3725.0 << 1 << 2 << 5;
    }
    void durationEditorShowsTheTimer()
    {
        QFETCH(double, duration);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        auto timer = TimerEngine::create(3600, time_.clock, time_.scheduler);
        // The timer starts with an hour and gets the row's duration before the editor exists, so
        // the steppers can only be right if the editor reads the timer.
        timer->restore(duration, std::nullopt);
        DurationEditor editor(*timer);
        editor.show();
        QCOMPARE(editor.hoursStepper()->value(), hours);
        QCOMPARE(editor.minutesStepper()->value(), minutes);
        QCOMPARE(editor.secondsStepper()->value(), seconds);
        // Showing the duration must not write a changed one back to the timer.
        QCOMPARE(timer->duration(), duration);
    }

    void durationEditorAppliesAtOnce()
    {
        auto timer = TimerEngine::create(3600, time_.clock, time_.scheduler);
        // The editor works on a timer it does not own, so the timer is declared first and outlives
        // it.
        DurationEditor editor(*timer);
        editor.show();
        timer->start();
        time_.advance(600);
        editor.presetButton(QStringLiteral("25m"))->click();
        QCOMPARE(timer->duration(), 1500.0);
        // A new duration keeps the time already run: 1500 - 600 = 900 seconds left.
        QCOMPARE(timer->remaining(), 900.0);
        QCOMPARE(editor.hoursStepper()->value(), 0);
        QCOMPARE(editor.minutesStepper()->value(), 25);
        QCOMPARE(editor.secondsStepper()->value(), 0);

        editor.minutesStepper()->setValue(0);
        // With all steppers at zero the timer gets one second, as a duration of zero is not passed
        // on.
        QCOMPARE(timer->duration(), 1.0);
        // Stepping below zero stays at zero and does not wrap round to 59.
        editor.minutesStepper()->stepDown();
        QCOMPARE(editor.minutesStepper()->value(), 0);
        editor.secondsStepper()->setValue(90);
        // 90 is held to the stepper's limit of 59, not carried over as a minute and 30 seconds, so
        // the duration becomes 59.
        QCOMPARE(editor.secondsStepper()->value(), 59);
        QCOMPARE(timer->duration(), 59.0);
    }

    // Putting the timer's values into the steppers must not pass through other durations: a
    // running timer would jump, and could run into overtime and beep on the way.
    void durationEditorSyncKeepsARunningTimer()
    {
        // An environment of its own gives this test a beep count that no other test has touched.
        ManualEnvironment time;
        TimedNoteDocument document(time.environment());
        TimerEngine &timer = document.session().timer();
        timer.setDuration(1500);
        timer.start();
        time.advance(600);
        // The spy is attached after the timer has been set up and started, so it counts only what
        // opening the editor causes.
        QSignalSpy reports(&document, &TimedNoteDocument::revisionChanged);
        DurationEditor editor(timer);
        editor.show();
        QCOMPARE(editor.minutesStepper()->value(), 25);
        QCOMPARE(timer.phase(), Phase::running);
        // 1500 - 600 = 900. Had the minutes passed through zero on the way, the 600 seconds
        // already run would have exceeded the duration and put the timer into overtime.
        QCOMPARE(timer.remaining(), 900.0);
        QCOMPARE(*time.beeps, 0);
        // Opening the panel only reads the duration, so the document must not report a new
        // revision.
        QCOMPARE(reports.count(), 0);
    }

    void timerClockOpensTheDurationPanel()
    {
        auto window = makeWindow();
        window->show();
        TimerClock *clock = window->stampClock()->timerClock();
        QVERIFY(!clock->isSettingDuration());
        clock->click();
        QVERIFY(clock->isSettingDuration());
        QVERIFY(clock->durationEditor());
        QTRY_VERIFY(clock->durationEditor()->isVisible());
        // The window holding the editor is closed directly, not through the clock, so the clock
        // has to notice the closing by itself.
        clock->durationEditor()->window()->close();
        QTRY_VERIFY(!clock->isSettingDuration());
    }

    void copyButtonCopiesAndShowsACheckMark()
    {
        auto window = makeWindow();
        NoteEditorController &editor = window->document().session().editor();
        // In clock mode the line gets a stamp although the timer was never started; in countdown
        // mode there would be none to copy.
        editor.setStampMode(StampMode::clock);
        editor.appendText(u"said something");
        CopyStampsButton *button = window->copyButton();
        // Only the start is compared, because the example after the bracket depends on the time of
        // the manual clock.
        QVERIFY(button->toolTip().startsWith(
            QStringLiteral("Copy the selection with timestamps as shown, like [")));
        // Clearing first makes sure that the text found later was put there by the click.
        QApplication::clipboard()->clear();
        QSignalSpy changes(button, &CopyStampsButton::justCopiedChanged);
        button->click();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdU16String(editor.stampedText(true)));
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("said something")));
        QVERIFY(button->justCopied());
        // The mark goes away without manual time being moved, so the test waits in real time, for
        // at most five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!button->justCopied(), 5000);
        // One change for the mark appearing and one for it going away; a repeated signal would
        // raise the count.
        QCOMPARE(changes.count(), 2);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the output of moc has to be included at
// the end, where the class is fully known.
TAVRINOL_TEST_MAIN(WindowControlsTest)
#include "WindowControlsTest.moc"
