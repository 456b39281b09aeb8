// End to end through the window, with real sound from a private PulseAudio server: record while
// writing, save, reopen, click a stamp and hear that moment; where the recording goes; what the
// status bar says about lines that cannot be played.
#include "AppTesting.h"
#include "AudioRecorder.h"
#include "DocumentManager.h"
#include "FileLength.h"
#include "NoteRecording.h"
#include "PlayerBar.h"
#include "PulseAudioServer.h"
#include "RecordingControls.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "RecoveryStore.h"
#include "StatusBar.h"
#include "TimerMenu.h"

#include "tavrinol/StampTimeline.h"

#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>

using namespace tavrinol;
using tavrinol::testing::ScriptedPrompts;

namespace {

// Records from a private sound server through real note windows and checks that stamps, the bound
// .opus file and playback agree on time. main() starts the server before QApplication; init() then
// gives each test a new DocumentManager, while the data and note folders last for the whole run.
// Tests that record wait for recorded seconds, then compare line stamps with positions from the
// note's RecordingTimeline. Tests of marks and messages build a NoteWindow from text beside an
// empty .opus file and stop the player right after playLine().
bool waitForRecorded(const NoteRecording &recording, double seconds)
{
    // Bounds the wait at 20 seconds, so that a recorder receiving no sound fails the test instead
    // of hanging it.
    QElapsedTimer timer;
    timer.start();
    // Also ends when the recording stops by itself. qWait() keeps the event loop running, which a
    // plain sleep would block.
    while (recording.recordedSeconds() < seconds && recording.isRecording() &&
           timer.elapsed() < 20000)
        QTest::qWait(10);
    // Asked again, because the loop also ends on the time limit or a stopped recording.
    return recording.recordedSeconds() >= seconds;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with text they expect.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clicks the gutter level with line \a line.
void clickStamp(NoteWindow &window, int line)
{
    NoteEditorController &editor = window.document().session().editor();
    TimedTextView *view = editor.textView();
    // The line has to be in sight: the place found here is where the click goes, and nothing
    // scrolls to it.
    const QRectF geometry = view->blockGeometry(view->document()->findBlockByNumber(line));
    const QPoint inViewport = geometry.center().toPoint();
    // Gutter and viewport are different widgets, so the point is carried over through screen
    // coordinates.
    QPoint point = editor.gutter()->mapFromGlobal(view->viewport()->mapToGlobal(inViewport));
    // Only the height comes from the line. Its horizontal centre lies in the text, so the middle
    // of the gutter replaces it.
    point.setX(editor.gutter()->width() / 2);
    QTest::mouseClick(editor.gutter(), Qt::LeftButton, {}, point);
}

// Finds an action by its title as shown now. Some titles change with the state, such as "Pause
// Recording" and "Resume Recording", so null can mean that the action has another title. text()
// returns a copy, so removing the "&" leaves the action as it is.
QAction *timerMenuItem(NoteWindow &window, const QString &title)
{
    for (QAction *action : window.timerMenu()->actions())
        if (action->text().remove(QLatin1Char('&')) == title)
            return action;
    return nullptr;
}

} // namespace

// The folders are shared by all tests and keep their files, so each test uses note names of its
// own; a leftover talk.opus, for example, would push a new recording to "talk 2.opus". manager_
// comes last and is destroyed before the prompts it uses.
class RecordingWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        prompts_ = ScriptedPrompts();
        QVERIFY(data_.isValid() && notes_.isValid());
        // Points the user's data folder at a temporary one, so recordings of unsaved notes stay
        // out of the real one. It is set before the manager is made.
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
        manager_ = std::make_unique<DocumentManager>(prompts_, NoteEnvironment::system());
    }
    void cleanup()
    {
        manager_.reset();
        QTest::qWait(0); // the recorders' sound sources are deleted by the event loop
    }

    void recordWriteSaveReopenAndListen();
    void savedNoteRecordsBesideItself();
    void aMeetingWithBreaksKeepsOneFile();
    void unwritableNoteFolderOffersTheRecordingsFolder();
    void recordButtonMenuPicksTheInput();
    void killedRecordingComesBackBound_data();
    void killedRecordingComesBackBound();
    void viewFollowsThePlayedLineUntilScrolled();
    void leadInMarksOnlyLinesSaidInTheRecording();
    void unplayableLinesSayWhy_data();
    void unplayableLinesSayWhy();

private:
    QTemporaryDir data_;
    QTemporaryDir notes_;
    ScriptedPrompts prompts_;
    std::unique_ptr<DocumentManager> manager_;
};

void RecordingWindowTest::recordWriteSaveReopenAndListen()
{
    // An older file already has the name the recording would get, so saving must choose another
    // and leave this one alone.
    const QString notePath = notes_.filePath("meeting.md");
    const QString taken = notes_.filePath("meeting.opus");
    QFile older(taken);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older recording");
    older.close();

    NoteWindow *window = manager_->newDocument();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    NoteSession &session = window->document().session();
    NoteEditorController &editor = session.editor();
    // Written while the countdown is idle, so it gets no stamp. It is used again at the end as a
    // line that cannot be played.
    editor.appendText(u"written before the timer");
    QCOMPARE(session.timer().phase(), TimerEngine::Phase::idle);

    // Ctrl+Alt+R in the text starts recording, and the idle countdown with it.
    TimedTextView *view = editor.textView();
    view->setFocus();
    QTest::keySequence(view, QKeySequence("Ctrl+Alt+R"));
    NoteRecording &recording = *window->recording();
    QVERIFY2(recording.isRecording(), qPrintable(window->noteStatusBar()->noticeText()));
    // The countdown waits for the first sound; until then the time says so.
    if (recording.recorder().isWaitingForSound()) {
        QCOMPARE(session.timer().phase(), TimerEngine::Phase::idle);
        QCOMPARE(window->recordingControls()->timeText(), QStringLiteral("starting…"));
    }
    // The first sound starts the timer, which may take a moment, so this waits up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(session.timer().phase(), TimerEngine::Phase::running, 5000);
    QCOMPARE(timerMenuItem(*window, "Stop Recording") != nullptr, true);
    // A note without a path records into the recordings folder under the name "Untitled".
    const QString unsaved = NoteRecording::recordingsFolder() + "/Untitled.opus";
    QCOMPARE(recording.boundFile(), unsaved);
    QVERIFY(QFileInfo::exists(unsaved));

    // Waits for sound in the file rather than for time on the clock, so the lines fall at known
    // places: the first at about 1 s, the second at about 3 s.
    QVERIFY(waitForRecorded(recording, 1.0));
    editor.appendText(u"first point");
    QVERIFY(waitForRecorded(recording, 3.0));
    editor.appendText(u"second point");
    const Instant second = *editor.stamp(2)->wallClock;
    QVERIFY(waitForRecorded(recording, 4.0));

    // Saved while it records: the recording moves beside the note, next to the older one.
    prompts_.savePaths = {notePath};
    QVERIFY(manager_->save(window));
    const QString beside = notes_.filePath("meeting 2.opus");
    QCOMPARE(recording.boundFile(), beside);
    QVERIFY(!QFileInfo::exists(unsaved));
    QCOMPARE(contents(taken), QByteArray("an older recording"));
    const QByteArray saved = contents(notePath);
    // The header names the file relative to the note and already has a segment, although the
    // recording is still running.
    QVERIFY2(saved.contains("\nrecording: meeting 2.opus\nrecording-segment: "), saved.constData());

    QVERIFY(waitForRecorded(recording, 4.5));
    // The same key stops the recording.
    QTest::keySequence(view, QKeySequence("Ctrl+Alt+R"));
    QVERIFY(!recording.isRecording());
    QCOMPARE(session.timer().phase(), TimerEngine::Phase::running); // stopping leaves the timer
    // The note has changed since it was saved, so closing asks; this answer writes the finished
    // recording's header too.
    prompts_.saveChoices = {DocumentPrompts::SaveChoice::save};
    // Becomes null when the window is deleted. Waiting for that makes sure the file is opened
    // again by a new window.
    const QPointer<NoteWindow> closing(window);
    QVERIFY(manager_->closeAll());
    QTRY_VERIFY(!closing);

    // Reopened, a click on a stamp plays from its instant less the lead.
    NoteWindow *reopened = manager_->openFile(notePath);
    QVERIFY(reopened);
    QVERIFY(QTest::qWaitForWindowExposed(reopened));
    QVERIFY(reopened->playerBar()->isVisible());
    RecordingPlayer &player = *reopened->player();
    // A fixed lead of 1 s replaces the preference, so the target does not depend on settings.
    reopened->playback()->lead = [] { return 1.0; };
    const std::optional<RecordingTimeline> timeline = reopened->document().session().recording();
    QVERIFY(timeline);
    // The line was written at about 3 s, so playing should begin at about 3 - 1 = 2 s, with half a
    // second allowed either way.
    const double target = *timeline->position(second) - 1.0;
    QVERIFY2(target > 1.5 && target < 2.5, qPrintable(QString::number(target)));

    clickStamp(*reopened, 2);
    // Loading and starting take time, so this waits for the target. The next check then rejects a
    // start far beyond it, which the waiting condition alone would accept.
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() >= target, 10000);
    QVERIFY2(player.position() < target + 0.6, qPrintable(QString::number(player.position())));
    QCOMPARE(reopened->noteStatusBar()->noticeText(), QString());
    // A second later the line written then is the one being played, and the gutter marks it.
    QTRY_COMPARE_WITH_TIMEOUT(reopened->playback()->playedLine(), std::optional<std::int64_t>(2),
                              5000);
    QCOMPARE(reopened->document().session().editor().gutter()->markedLine(),
             std::optional<std::int64_t>(2));
    // The bar shows the file's whole length: about the 4.5 s recorded, more on a slow machine
    // where stopping comes later.
    QVERIFY2(player.duration() >= 4.4 && player.duration() < 7,
             qPrintable(QString::number(player.duration())));
    // The bar shows position and length parted by a slash, with the length written by the same
    // function as the recording time.
    QVERIFY2(reopened->playerBar()->positionText().endsWith(
                 QStringLiteral(" / ") + RecordingControls::timeText(player.duration())),
             qPrintable(reopened->playerBar()->positionText()));

    // The line written before the timer has no moment to play from.
    NoteEditorController &reopenedEditor = reopened->document().session().editor();
    // Puts the cursor on the line without a stamp, since Play from Here takes the cursor's line.
    reopenedEditor.textView()->setTextCursor(
        QTextCursor(reopenedEditor.document()->findBlockByNumber(0)));
    QAction *playFromHere = timerMenuItem(*reopened, "Play from Here");
    // The action stays enabled for such a line, so that it can say why nothing plays.
    QVERIFY(playFromHere && playFromHere->isEnabled());
    // Shows that the shortcut reached the action exactly once.
    QSignalSpy played(playFromHere, &QAction::triggered);
    reopenedEditor.textView()->setFocus();
    QTest::keySequence(reopenedEditor.textView(), QKeySequence("Ctrl+Shift+H"));
    QCOMPARE(played.count(), 1);
    QCOMPARE(reopened->noteStatusBar()->noticeText(),
             QStringLiteral("Line 1 has no moment in the recording: it was written before the "
                            "timer started."));
    player.stop();
}

void RecordingWindowTest::savedNoteRecordsBesideItself()
{
    const QString notePath = notes_.filePath("talk.md");
    NoteWindow *window = manager_->newDocument();
    NoteSession &session = window->document().session();
    NoteEditorController &editor = session.editor();
    // In this mode lines are stamped with the time of day from the start, without a running
    // countdown.
    editor.setStampMode(StampMode::clock);
    editor.appendText(u"said before recording");
    prompts_.savePaths = {notePath};
    QVERIFY(manager_->save(window));

    NoteRecording &recording = *window->recording();
    QVERIFY2(recording.start(), qPrintable(recording.errorString()));
    // In time-of-day mode every line is already stamped: the timer is left alone.
    QCOMPARE(session.timer().phase(), TimerEngine::Phase::idle);
    // The saved note has a folder, so the file goes there under the note's name. The session keeps
    // the bare name, while boundFile() gives the full path.
    QCOMPARE(recording.boundFile(), notes_.filePath("talk.opus"));
    QCOMPARE(session.recording()->file, u"talk.opus");
    QVERIFY(waitForRecorded(recording, 1.0));
    QVERIFY(recording.stop());
    // One start and one stop make one segment.
    QCOMPARE(session.recording()->segments.size(), 1u);

    // The line has an instant, but one earlier than the segment, so the message differs from that
    // for a line without a stamp.
    window->playLine(0);
    QCOMPARE(window->noteStatusBar()->noticeText(),
             QStringLiteral("Line 1 was written before the recording started."));
    QVERIFY(!window->player()->isPlaying());

    // Saving again keeps the binding as it is.
    QVERIFY(manager_->save(window));
    QVERIFY(contents(notePath).contains("\nrecording: talk.opus\n"));
    QVERIFY(QFileInfo::exists(notes_.filePath("talk.opus")));

    // Record Anew asks first, saying what is lost.
    prompts_.replaceRecordingAnswers = {false, true};
    QAction *anew = timerMenuItem(*window, "Record Anew…");
    QVERIFY(anew);
    anew->trigger();
    QCOMPARE(prompts_.recordingPrompts, QStringList{"talk.opus"});
    QVERIFY(!recording.isRecording());
    QCOMPARE(session.recording()->file, u"talk.opus");
    anew->trigger();
    QVERIFY2(recording.isRecording(), qPrintable(recording.errorString()));
    // The old file stays on disk, so its name is taken and the new recording gets the next free
    // number.
    QCOMPARE(session.recording()->file, u"talk 2.opus");
    QCOMPARE(session.recording()->segments.size(), 0u); // the earlier lines' moments are gone
    QVERIFY(recording.stop());
    QVERIFY(QFileInfo::exists(notes_.filePath("talk.opus")));
    // Leaves the note as last saved and lets closeAll() finish without another question.
    prompts_.saveChoices = {DocumentPrompts::SaveChoice::discard};
    manager_->closeAll();
}

void RecordingWindowTest::aMeetingWithBreaksKeepsOneFile()
{
    const QString notePath = notes_.filePath("breaks.md");
    NoteWindow *window = manager_->newDocument();
    prompts_.savePaths = {notePath};
    // Saved first, so that the recording goes beside the note from the start.
    QVERIFY(manager_->save(window));
    NoteSession &session = window->document().session();
    NoteEditorController &editor = session.editor();
    NoteRecording &recording = *window->recording();
    RecordingControls &controls = *window->recordingControls();
    // The same action serves to pause and to resume, and only its title changes, so the pointer is
    // kept. It is disabled while nothing is being recorded.
    QAction *pause = timerMenuItem(*window, "Pause Recording");
    QVERIFY(pause && !pause->isEnabled());

    // Each line with the second of the file where it was said: the recorded time then, or for
    // a line written in a pause, where the pause began.
    std::vector<double> saidAt;
    // Notes the recorded time right after the line is added. During a pause that time stands
    // still, so the paused line gets the second at which the pause began.
    const auto write = [&](const char16_t *text) {
        editor.appendText(text);
        saidAt.push_back(recording.recordedSeconds());
    };
    // Goes through the button's own path, which also starts what the window shows.
    controls.toggle();
    QVERIFY2(recording.isRecording(), qPrintable(window->noteStatusBar()->noticeText()));
    QCOMPARE(controls.button()->text(), QStringLiteral("Stop Recording"));
    QVERIFY(waitForRecorded(recording, 1.0));
    write(u"before the break");
    QVERIFY(waitForRecorded(recording, 1.5));
    pause->trigger();
    QVERIFY(recording.isPaused());
    QCOMPARE(timerMenuItem(*window, "Resume Recording"), pause);
    // The pause lasts 1.4 s in all. If it were counted as recorded, the lines after it would be
    // off by far more than the 0.15 s allowed below.
    QTest::qWait(700);
    write(u"during the break");
    QTest::qWait(700);
    pause->trigger();
    QVERIFY(!recording.isPaused());
    QVERIFY(waitForRecorded(recording, 2.0));
    write(u"after the break");
    QVERIFY(waitForRecorded(recording, 2.5));
    controls.toggle();
    QVERIFY(!recording.isRecording());
    // A gap between two recordings, which must not show up in the positions either.
    QTest::qWait(500);

    // Recording again continues the same file, without a question.
    controls.toggle();
    QVERIFY2(recording.isRecording(), qPrintable(window->noteStatusBar()->noticeText()));
    QCOMPARE(prompts_.recordingPrompts, QStringList());
    QVERIFY(waitForRecorded(recording, 3.5));
    write(u"after recording again");
    QVERIFY(waitForRecorded(recording, 4.0));
    controls.toggle();

    const RecordingTimeline timeline = *session.recording();
    QCOMPARE(timeline.file, u"breaks.opus");
    // Start to pause, resume to stop, and the second recording: three stretches in one file.
    QCOMPARE(timeline.segments.size(), 3u);
    // An empty name means that the segment lies in the timeline's own file; another name here
    // would point to a second file.
    for (const RecordingSegment &segment : timeline.segments)
        QCOMPARE(segment.file, std::u16string());
    QVERIFY(!QFileInfo::exists(notes_.filePath("breaks 2.opus")));
    // The length is read from the file itself, so it shows that all stretches were really written
    // into it.
    QVERIFY(*testing::oggOpusLength(notes_.filePath("breaks.opus")) >= 4.0);
    // The function the export uses to turn a stamp into a time, checked beside position(), which
    // playback uses.
    const StampTimeBase exported = StampTimeline::recordingTimeBase(timeline);
    for (int i = 0; i < 4; ++i) {
        const std::optional<LineStamp> stamp = editor.stamp(i);
        QVERIFY(stamp && stamp->wallClock);
        const std::optional<double> at = timeline.position(*stamp->wallClock);
        // Compares the position worked out from the line's clock time with the recorded time noted
        // when it was written.
        QVERIFY2(at && std::abs(*at - saidAt[static_cast<std::size_t>(i)]) < 0.15,
                 qPrintable(QString("line %1 at %2, said at %3")
                                .arg(i + 1)
                                .arg(at.value_or(-1))
                                .arg(saidAt[static_cast<std::size_t>(i)])));
        // A line of the pause has no moment of its own in the file; the others export at theirs.
        const std::optional<double> time = exported(*stamp);
        QCOMPARE(time.has_value(), i != 1);
        if (time)
            QVERIFY(std::abs(*time - *at) < 0.001);
    }

    // The line after recording again plays from its own moment.
    window->playback()->lead = [] { return 0.2; };
    window->playLine(3);
    QCOMPARE(window->noteStatusBar()->noticeText(), QString());
    RecordingPlayer &player = *window->player();
    // The line was said at about 3.5 s, so playing should begin about 0.2 s earlier; starting from
    // another line's place would miss this window of time.
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() >= saidAt[3] - 0.25, 10000);
    QVERIFY2(player.position() < saidAt[3] + 0.5, qPrintable(QString::number(player.position())));
    player.stop();
    // The binding to the recording is a change to the note, so closing asks.
    prompts_.saveChoices = {DocumentPrompts::SaveChoice::discard};
    manager_->closeAll();
}

void RecordingWindowTest::unwritableNoteFolderOffersTheRecordingsFolder()
{
    // Nothing can be made in /proc, not even by root.
    auto document = TimedNoteDocument::fromContents("read only\n", NoteEnvironment::system());
    QVERIFY(document);
    NoteWindow window(std::move(document));
    // The recording would have to be made beside this path, where creating it must fail.
    window.setFile(QStringLiteral("/proc/minutes.md"), true);
    RecordingControls &controls = *window.recordingControls();
    QStringList offers;
    // The callback below reads this by reference, so the answer can be changed between the two
    // attempts.
    bool accept = false;
    // Takes the place of the question to the user. It receives the reason and returns whether the
    // recordings folder may be used instead.
    controls.offerRecordingsFolder = [&](const QString &reason) {
        offers << reason;
        return accept;
    };
    QSignalSpy problems(&controls, &RecordingControls::problem);
    controls.toggle();
    QCOMPARE(offers.size(), 1);
    QVERIFY2(offers[0].startsWith(QStringLiteral("The recording file “/proc/minutes.opus” could "
                                                 "not be created: ")),
             qPrintable(offers[0]));
    QCOMPARE(problems.size(), 1); // declined: said in the window
    NoteRecording &recording = *window.recording();
    QVERIFY(!recording.isRecording());

    accept = true;
    // The second attempt fails beside the note again, is accepted this time, and records in the
    // other folder under the note's name.
    controls.toggle();
    QVERIFY2(recording.isRecording(), qPrintable(recording.errorString()));
    QCOMPARE(recording.boundFile(), NoteRecording::recordingsFolder() + "/minutes.opus");
    QVERIFY(recording.stop());
}

void RecordingWindowTest::recordButtonMenuPicksTheInput()
{
    NoteWindow *window = manager_->newDocument();
    RecordingControls &controls = *window->recordingControls();
    NoteRecording &recording = *window->recording();
    // The entries are refreshed when the menu is about to show, so each look at them sends that
    // signal first. Ticks read from an earlier list could be out of date.
    const auto menuItems = [&] {
        QMenu *menu = controls.button()->menu();
        emit menu->aboutToShow();
        return menu->actions();
    };
    // The menu shows descriptions, not ids, so the id is first turned into the description of that
    // input.
    const auto item = [&](const QByteArray &id) -> QAction * {
        const QString name = AudioRecorder::chosenInput(QString::fromUtf8(id)).description();
        for (QAction *action : menuItems())
            if (action->text() == name)
                return action;
        return nullptr;
    };
    QCOMPARE(menuItems().constFirst()->text(), QStringLiteral("The Sound Server’s Default Input"));
    QVERIFY(menuItems().constFirst()->isChecked());

    // Picked from the menu: recorded from, named beside the meter, and remembered.
    QAction *headset = item("headset");
    QVERIFY(headset);
    // What is saved is the input's id, not the text shown in the menu.
    headset->trigger();
    QCOMPARE(RecordingControls::savedInput(), QStringLiteral("headset"));
    controls.toggle();
    QVERIFY2(recording.isRecording(), qPrintable(window->noteStatusBar()->noticeText()));
    // The recorder must have opened the chosen input, which the saved setting alone would not
    // show.
    QCOMPARE(recording.recorder().input().id(), QByteArray("headset"));
    QCOMPARE(controls.inputText(), recording.recorder().input().description());
    QVERIFY(!controls.inputText().isEmpty());
    QVERIFY(recording.stop());
    // Fetched anew, so the tick comes from the saved choice and not from the click on the old
    // entry.
    QVERIFY(item("headset")->isChecked());

    // Back to the server's default, for the tests after this one.
    menuItems().constFirst()->trigger();
    // An empty id stands for the server's default.
    QCOMPARE(RecordingControls::savedInput(), QString());
    prompts_.saveChoices = {DocumentPrompts::SaveChoice::discard};
    manager_->closeAll();
}

void RecordingWindowTest::killedRecordingComesBackBound_data()
{
    // A new note's copy is the whole note; an opened note's copy is a journal of its changes.
    QTest::addColumn<bool>("opened");
    QTest::newRow("new note") << false;
    QTest::newRow("opened note") << true;
}

void RecordingWindowTest::killedRecordingComesBackBound()
{
    QFETCH(bool, opened);
    // A folder for each row, so that the copy left by one row is not offered again in the next.
    QTemporaryDir state;
    const QString notePath = notes_.filePath("crashed.md");
    // A leftover file would make the recording take another name, and the opened note is checked
    // to record into exactly this one.
    QFile::remove(notes_.filePath("crashed.opus"));
    if (opened) {
        QFile note(notePath);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("---\ntimer: 00:30:00\n---\n\nagenda\n");
        note.close();
    }
    QProcess driver;
    // The driver inherits the test's environment, and with it the way to the private sound server,
    // but keeps its recovery copies in this row's folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", state.path());
    environment.insert("XDG_DATA_HOME", data_.path());
    driver.setProcessEnvironment(environment);
    // Error output passes straight through, so standard output holds nothing but the reply read
    // below.
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(NOTE_RECORDING_DRIVER, opened ? QStringList{notePath} : QStringList{});
    QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
    // Also ends when the driver dies early; the check on the reply then reports it without the
    // full 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(driver.canReadLine() || driver.state() != QProcess::Running, 30000);
    // The reply is the word "ready", the seconds recorded so far and the path.
    const QString reply = QString::fromUtf8(driver.readLine()).trimmed();
    QVERIFY2(reply.startsWith("ready "), qPrintable(reply));
    const double recordedAtReady = reply.section(' ', 1, 1).toDouble();
    // Everything from the third field on, since a path may contain spaces.
    const QString path = reply.section(' ', 2);
    QElapsedTimer sinceReady;
    sinceReady.start();
    // Lets more sound arrive after the reply, so that the file has a part whose loss would show.
    QTest::qWait(1500);
    // Set up before the kill, so the signal cannot be missed.
    QSignalSpy finished(&driver, &QProcess::finished);
    driver.kill(); // SIGKILL: the recording is neither drained nor closed
    // The seconds at the reply plus the time since. With 2 s at the reply and 1.5 s of waiting,
    // 3.5 s were recorded and at least 2.5 s must be readable.
    const double recorded = recordedAtReady + static_cast<double>(sinceReady.elapsed()) / 1000.0;
    QTRY_COMPARE(finished.size(), 1);

    // The file plays up to at most the last second.
    const std::optional<double> length = testing::oggOpusLength(path);
    QVERIFY(length);
    QVERIFY2(*length >= recorded - 1.0,
             qPrintable(QString("%1 of %2 s").arg(*length).arg(recorded)));

    // The next start offers the copy, and the recovered note is bound to the recording.
    prompts_.recoveryChoices = {DocumentPrompts::RecoveryChoice::recover};
    // The same folder the driver used below its XDG_STATE_HOME.
    auto store = std::make_shared<RecoveryStore>(state.filePath("tavrinol/recovery"));
    // A manager of its own, since the fixture's has no recovery store.
    DocumentManager manager(prompts_, NoteEnvironment::system(), store);
    // One copy was found and, by the answer above, recovered; it opens in the only window.
    QCOMPARE(manager.offerRecovery(), 1);
    NoteWindow *window = manager.windows().constFirst();
    const NoteSession &session = window->document().session();
    QVERIFY(session.recording());
    QCOMPARE(window->recording()->boundFile(), path);
    if (opened)
        QCOMPARE(path, notes_.filePath("crashed.opus"));
    // The driver's line comes last, after the opened note's own text, so it is counted from the
    // end.
    const std::int64_t line = session.editor().lineCount() - 1;
    QCOMPARE(session.editor().lines().back().text, u"said a second in");
    const std::optional<LineStamp> stamp = session.editor().stamp(line);
    QVERIFY(stamp && stamp->wallClock);
    const std::optional<double> at = session.recording()->position(*stamp->wallClock);
    QVERIFY(at);
    // The line was written about one second in, and its clock time must still lead there after the
    // crash.
    QVERIFY2(*at >= 0.9 && *at <= 1.5, qPrintable(QString::number(*at)));

    window->playback()->lead = [] { return 0.5; };
    window->playLine(line);
    // Passing the line's moment shows that a file never closed properly can still be loaded and
    // played there.
    QTRY_VERIFY_WITH_TIMEOUT(window->player()->isPlaying() && window->player()->position() > *at,
                             10000);
    window->player()->stop();
    prompts_.saveChoices = {DocumentPrompts::SaveChoice::discard};
    manager.closeAll();
}

void RecordingWindowTest::viewFollowsThePlayedLineUntilScrolled()
{
    // 300 lines written a second apart from the recording's start on.
    QString text = "---\ntimer: 01:00:00\nrecording: long.opus\n"
                   "recording-segment: 2026-12-22T09:30:00.000Z 00:00:00.000\n---\n\n";
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("[@ 2026-12-22T09:%1:%2.000Z] line %3\n")
                    .arg(30 + i / 60)
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i);
    auto document = TimedNoteDocument::fromContents(text.toUtf8(), NoteEnvironment::system());
    QVERIFY(document);
    NoteWindow window(std::move(document));
    QFile audio(notes_.filePath("long.opus"));
    QVERIFY(audio.open(QIODevice::WriteOnly)); // never played: each play is stopped at once
    audio.close();
    // Gives the window a path, against which the relative name "long.opus" is found.
    window.setFile(notes_.filePath("long.md"), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    NoteEditorController &editor = window.document().session().editor();
    TimedTextView *view = editor.textView();
    QScrollBar *bar = view->verticalScrollBar();
    // True only when the whole line lies in the viewport; a line cut off at an edge does not
    // count.
    const auto visible = [view](int line) {
        const QRectF geometry = view->blockGeometry(view->document()->findBlockByNumber(line));
        return geometry.top() >= 0 && geometry.bottom() <= view->viewport()->height();
    };
    RecordingPlayback &playback = *window.playback();
    view->setTextCursor(QTextCursor(view->document()));
    view->ensureCursorVisible();

    // Following, as after a click on a stamp: the view moves to the line heard.
    window.playLine(0);
    window.player()->stop();
    QCOMPARE(window.noteStatusBar()->noticeText(), QString());
    playback.follow(150.5);
    QCOMPARE(playback.playedLine(), std::optional<std::int64_t>(150));
    QCOMPARE(editor.gutter()->markedLine(), std::optional<std::int64_t>(150));
    QVERIFY(visible(150));
    // The position after the first move, against which the next line, already in sight, is
    // compared.
    const int followed = bar->value();
    playback.follow(151.5); // in sight already: the view keeps still
    QCOMPARE(bar->value(), followed);

    // Scrolled away by the user: the mark moves on, the view stays.
    bar->setValue(0);
    QVERIFY(!playback.followsPlayedLine());
    playback.follow(200.5);
    QCOMPARE(editor.gutter()->markedLine(), std::optional<std::int64_t>(200));
    QCOMPARE(bar->value(), 0);

    // The next click follows again.
    window.playLine(250);
    window.player()->stop();
    QVERIFY(playback.followsPlayedLine());
    QVERIFY(visible(250));
}

void RecordingWindowTest::leadInMarksOnlyLinesSaidInTheRecording()
{
    QFile audio(notes_.filePath("lead.opus"));
    QVERIFY(audio.open(QIODevice::WriteOnly)); // never played: each play is stopped at once
    audio.close();
    const QString text = "---\ntimer: 01:00:00\nrecording: lead.opus\n"
                         "recording-segment: 2026-12-22T09:30:00.000Z 00:00:00.000\n---\n\n"
                         "[@ 2026-12-22T09:29:00.000Z] pasted from before the recording\n"
                         "[@ 2026-12-22T09:30:10.000Z] said 10 s in\n";
    auto document = TimedNoteDocument::fromContents(text.toUtf8(), NoteEnvironment::system());
    QVERIFY(document);
    NoteWindow window(std::move(document));
    window.setFile(notes_.filePath("lead.md"), true);
    RecordingPlayback &playback = *window.playback();
    playback.lead = [] { return 5.0; };

    // Played from 5 s: nothing said in the recording is heard yet, so nothing is marked.
    window.playLine(1);
    window.player()->stop();
    QCOMPARE(window.noteStatusBar()->noticeText(), QString());
    QCOMPARE(playback.playedLine(), std::nullopt);
    playback.follow(7.0);
    QCOMPARE(window.document().session().editor().gutter()->markedLine(), std::nullopt);
    playback.follow(10.5);
    QCOMPARE(playback.playedLine(), std::optional<std::int64_t>(1));
}

void RecordingWindowTest::unplayableLinesSayWhy_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    // One segment that begins at 09:30:00 with the start of the file. The lines of the text are
    // placed against this instant.
    const QString bound = "recording: talk.opus\n"
                          "recording-segment: 2026-12-22T09:30:00.000Z 00:00:00.000\n";
    QTest::newRow("no recording") << QString() << 2 << "This note has no recording to play.";
    // Bound by name, but no such file is made. The message gives the name from the note.
    QTest::newRow("missing file") << "recording: gone.opus\n"
                                  << 2 << "The recording “gone.opus” cannot be found.";
    // The column counts lines from 0, as the code does, while the message counts from 1.
    QTest::newRow("unstamped") << bound << 0
                               << "Line 1 has no moment in the recording: it was written before "
                                  "the timer started.";
    // The stamp holds only the time left on the timer. Without a time of day it cannot be matched
    // to the recording.
    QTest::newRow("time left only")
        << bound << 1
        << "Line 2 does not say when it was written, so it has no place in the recording.";
    // Stamped 09:29:00, a minute before the segment.
    QTest::newRow("before the recording")
        << bound << 3 << "Line 4 was written before the recording started.";
    // An empty message means that nothing hinders playing. The stamp is one minute into the
    // segment.
    QTest::newRow("playable") << bound << 2 << QString();
}

void RecordingWindowTest::unplayableLinesSayWhy()
{
    QFETCH(QString, header);
    QFETCH(int, line);
    QFETCH(QString, message);
    // Made for every row, so that only the row naming another file meets a missing one.
    QFile audio(notes_.filePath("talk.opus"));
    QVERIFY(audio.open(QIODevice::WriteOnly)); // never played: the test stops before it loads
    audio.close();
    // The header goes inside the front matter; an empty one leaves a note without a recording. The
    // four lines differ only in what their stamps say.
    const QString text = "---\ntimer: 01:00:00\n" + header +
                         "---\n\n"
                         "unstamped\n"
                         "[00:59:00.000] time left only\n"
                         "[00:58:00.000 @ 2026-12-22T09:31:00.000Z] during the recording\n"
                         "[@ 2026-12-22T09:29:00.000Z] before it\n";
    auto document = TimedNoteDocument::fromContents(text.toUtf8(), NoteEnvironment::system());
    QVERIFY(document);
    NoteWindow window(std::move(document));
    window.setFile(notes_.filePath("talk.md"), true);
    window.playLine(line);
    QCOMPARE(window.noteStatusBar()->noticeText(), message);
    // Needed for the playable row, where playLine() has set the player going on an empty file.
    window.player()->stop();
}

int main(int argc, char *argv[])
{
    // The sound server first: Qt connects to it once, when the application starts.
    tavrinol::testing::PulseAudioServer server;
    // Without the server no test could record, so this ends with one clear message instead of a
    // failure in each of them.
    if (!server.error().isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(server.error()));
        return 1;
    }
    // Respects a platform chosen from outside and otherwise needs no display. It has to be set
    // before QApplication is constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared after the server, so it is destroyed first and the server outlasts Qt's connection
    // to it.
    QApplication application(argc, argv);
    RecordingWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecordingWindowTest.moc"
