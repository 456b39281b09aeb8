// Tests of what a screen reader is told: every control's name and description, kept up to date
// with the timer, the stamp mode and the caret, read through Qt's accessibility interfaces.
#include "AppTesting.h"
#include "CopyStampsButton.h"
#include "DetailMenu.h"
#include "DurationEditor.h"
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
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAccessible>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace tavrinol;
using tavrinol::testing::editorOf;
using tavrinol::testing::ManualEnvironment;

namespace {

// Each test puts a window into a known state with hand-driven time, then compares what Qt's
// accessibility layer reports with literal texts. Told holds one widget's name and description,
// told() fills it from the widget's accessible interface, and the toString() specialization prints
// it when a comparison fails. Since told() reads at the moment it is called, each comparison has
// to follow the state change it checks. A reworded control text has to be changed here too.
struct Told {
    QString name;
    QString description;
    friend bool operator==(const Told &, const Told &) = default;
};

Told told(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    // A widget without an interface yields a placeholder name, so the comparison fails with
    // readable output instead of a null dereference.
    if (!accessible)
        return {QStringLiteral("<no interface>"), {}};
    return {accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)};
}

} // namespace

namespace QTest {
// QCOMPARE picks this up for its failure message and frees the result with delete[], hence
// qstrdup(). Passing both strings to one arg() call keeps a "%2" inside a name from being
// replaced.
template <> char *toString(const Told &value)
{
    return qstrdup(qPrintable(
        QStringLiteral("name \"%1\", description \"%2\"").arg(value.name, value.description)));
}
} // namespace QTest

// Both tests run on one instance, so the clock in time_ carries on from one to the next. Each test
// makes its own document and timer, so only the time advanced after its start() counts.
class AccessibilityTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

private slots:
    void everyControlIsNamedAndDescribed()
    {
        NoteWindow window(std::make_unique<TimedNoteDocument>(time_.environment()));
        // The window lives on the stack, so Qt must not delete it on close.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        NoteEditorController &editor = editorOf(&window);
        TimerEngine &timer = window.document().session().timer();
        timer.start();
        // A new note has 3600 seconds; two seconds on, 3598 are left, which is the 00:59:58 in the
        // rows below. The line is appended after this step so that its stamp holds the same time.
        time_.advance(2);
        editor.appendText(u"Agenda");
        timer.pause();
        StampClock *clock = window.stampClock();
        clock->timerClock()->openDurationEditor();
        DurationEditor *panel = clock->timerClock()->durationEditor();
        // Building the table calls through panel, so a null has to end the test here.
        QVERIFY(panel);

        const QList<std::pair<QWidget *, Told>> rows = {
            {window.stampModePicker(),
             {"Stamps", "New lines are stamped with the time left on the timer"}},
            {window.stampModePicker()->clockSegment(),
             {"Time of Day", "New lines are stamped with the time of day, timer or not"}},
            {clock->playPauseButton(), {"Start Timer", "Start the timer (Ctrl+Shift+P)"}},
            {clock->resetButton(), {"Reset Timer", "Reset the timer (Ctrl+Shift+R)"}},
            {clock->timerClock(), {"Timer, 00:59:58 left", "Paused — click to set the duration"}},
            {window.copyButton(),
             {"Copy with Timestamps",
              "Copy the selection with timestamps as shown, like [00:59:58] (Ctrl+Shift+C)"}},
            {editor.textView(), {"Note text", {}}},
            {editor.gutter(), {"Stamps", "started with 00:59:58.0 left"}},
            {window.noteStatusBar()->detailMenu(), {"Stamp detail", "Stamps show h:m:s"}},
            {panel->hoursStepper(), {"Hours", {}}},
            {panel->presetButton(QStringLiteral("25m")), {"25m", "Set the timer to 25m"}},
        };
        for (const auto &[widget, expected] : rows) {
            QVERIFY(widget);
            QCOMPARE(told(widget), expected);
        }
    }

    // What is said follows the state: overtime, the mode, the detail and the caret's line.
    void descriptionsFollowTheState()
    {
        NoteWindow window(std::make_unique<TimedNoteDocument>(time_.environment()));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        NoteEditorController &editor = editorOf(&window);
        TimerEngine &timer = window.document().session().timer();
        timer.start();
        // One jump past the end: 3600 + 65 seconds leaves the timer 65 seconds over, told as
        // 00:01:05. It keeps running, so the button offers to pause.
        time_.advance(timer.duration() + 65);
        // The parentheses keep the macro from splitting the braced Told at its comma.
        QCOMPARE(
            told(window.stampClock()->timerClock()),
            (Told{"Timer, 00:01:05 over", "Over the planned time — click to set the duration"}));
        QCOMPARE(told(window.stampClock()->playPauseButton()),
                 (Told{"Pause Timer", "Pause the timer (Ctrl+Shift+P)"}));

        editor.setFormat(StampFormat::minutesOnly);
        QCOMPARE(told(window.noteStatusBar()->detailMenu()).description,
                 QStringLiteral("Stamps show m"));
        // With all four parts off there is nothing to list, so the description has its own
        // wording.
        editor.setFormat(StampFormat(false, false, false, false));
        QCOMPARE(told(window.noteStatusBar()->detailMenu()).description,
                 QStringLiteral("Stamps are hidden"));

        editor.setStampMode(StampMode::clock);
        QCOMPARE(told(window.stampModePicker()).description,
                 QStringLiteral("New lines are stamped with the time of day, timer or not"));
        QCOMPARE(told(window.stampClock()->wallClock()).description,
                 QStringLiteral("Time of day — what the next line will be stamped with"));
        // Only the start is compared, because the time itself follows it.
        QVERIFY(told(window.stampClock()->wallClock()).name.startsWith(u"Time of day, "));
        // No line was appended in this test, so the caret's line has no stamp although the timer
        // has run.
        QCOMPARE(told(editor.gutter()).description, QStringLiteral("no stamp yet"));
    }
};

TAVRINOL_TEST_MAIN(AccessibilityTest)

#include "AccessibilityTest.moc"
