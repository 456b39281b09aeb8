// A media file attached to a note, played with real sound into a private PulseAudio server: the
// note follows it (stamps at its position, the transcription keys, seeking from a line), shows
// its pictures beside the text, names it in the note's file and attaches it again on reopening;
// files that are missing or cannot be played leave the note as it was. Generated media files.
#include "AppTesting.h"
#include "AttachedMediaSource.h"
#include "CommandShortcuts.h"
#include "CopyStampsButton.h"
#include "DocumentManager.h"
#include "MediaAttacher.h"
#include "MediaClock.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "MediaStatusLabel.h"
#include "NoteWindow.h"
#include "PlaybackSettings.h"
#include "PulseAudioServer.h"
#include "RecordingPlayer.h"
#include "StampClock.h"
#include "StampModePicker.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "VideoPanel.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace tavrinol;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

namespace {

/// How long a wait for the player may take: GStreamer runs late under the load of the whole
/// suite, sanitized too.
constexpr int patience = 15000;

/// How far a stamp may lie from the player's own position at the key, on a loaded machine
/// (the suite runs beside other tests, sanitized too). A stamp of a position that does not run
/// on between the player's reports is off by more.
constexpr double tolerance = 0.25;

bool ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                              QStringLiteral("error")} +
                      arguments + QStringList{QStringLiteral("-y")});
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// A minute of test pattern with a tone, small: VP8 and Opus in WebM play with the base and
// good GStreamer plug-ins alone.
bool makeVideo(const QString &path)
{
    return ffmpeg(
        {"-f",        "lavfi",  "-i",        "testsrc2=size=160x90:rate=10:duration=60",
         "-f",        "lavfi",  "-i",        "sine=frequency=440:sample_rate=48000:duration=60",
         "-c:v",      "libvpx", "-deadline", "realtime",
         "-cpu-used", "8",      "-threads",  "1",
         "-b:v",      "100k",   "-c:a",      "libopus",
         "-shortest", path});
}

bool makeTone(const QString &path)
{
    return ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=60", "-c:a",
                   "libopus", path});
}

} // namespace

class AttachedMediaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void attachedVideoIsFollowedAndSteered();
    void unplayableFileLeavesTheNoteAsItWas_data();
    void unplayableFileLeavesTheNoteAsItWas();
    void mediaFileKeyRoundTripsThroughReopening_data();
    void mediaFileKeyRoundTripsThroughReopening();
    void fileThatCannotBeReopenedKeepsItsKey_data();
    void fileThatCannotBeReopenedKeepsItsKey();
    void fileAttachedWhileTheNoteLoads();
    void recordingIsFollowedWithTheSameKeys();

private:
    NoteWindow *open(const QString &path)
    {
        NoteWindow *window = manager_->openFile(path);
        if (window)
            window->activateWindow();
        return window;
    }
    static NoteEditorController &editor(NoteWindow *window)
    {
        return window->document().session().editor();
    }
    static MediaFollower &follower(NoteWindow *window) { return window->mediaMenu()->follower(); }
    static AttachedMediaSource *attached(NoteWindow *window)
    {
        return qobject_cast<AttachedMediaSource *>(follower(window).source());
    }
    // The position the backend itself reports for the followed file.
    static double playerPosition(NoteWindow *window)
    {
        const auto *player = attached(window)->findChild<RecordingPlayer *>();
        return player ? player->position() : -1;
    }
    static std::optional<double> mediaStamp(NoteWindow *window, std::int64_t line)
    {
        const auto stamp = editor(window).stamp(line);
        if (!stamp || stamp->kind != StampMode::media)
            return std::nullopt;
        return stamp->mediaPosition;
    }
    static QString notice(NoteWindow *window) { return window->noteStatusBar()->noticeText(); }
    // Attaches \a path to \a window and waits until the note follows it.
    static bool attachAndWait(NoteWindow *window, const QString &path)
    {
        window->mediaAttacher()->attach(path);
        QElapsedTimer waited;
        waited.start();
        while (!(attached(window) && attached(window)->file() == path) &&
               waited.elapsed() < patience)
            QTest::qWait(20);
        return attached(window) && attached(window)->file() == path;
    }
    QString note(const QString &name) const { return notes_.filePath(name); }

    QTemporaryDir media_;
    QTemporaryDir notes_;
    QTemporaryDir data_;
    QString video_;
    QString tone_;
    QString notMedia_;
    ScriptedPrompts prompts_;
    std::unique_ptr<DocumentManager> manager_;
};

void AttachedMediaTest::initTestCase()
{
    QVERIFY(media_.isValid() && notes_.isValid() && data_.isValid());
    video_ = media_.filePath(QStringLiteral("lecture.webm"));
    tone_ = media_.filePath(QStringLiteral("podcast.ogg"));
    QVERIFY(makeVideo(video_));
    QVERIFY(makeTone(tone_));
    // Text under a video's name: what the backend cannot play.
    notMedia_ = media_.filePath(QStringLiteral("notes.mp4"));
    writeFile(notMedia_, "these are notes, not a video\n");
}

void AttachedMediaTest::init()
{
    prompts_ = ScriptedPrompts();
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    manager_ = std::make_unique<DocumentManager>(prompts_, NoteEnvironment::system());
}

void AttachedMediaTest::cleanup()
{
    if (manager_) {
        for (qsizetype i = 0; i < manager_->windows().size(); ++i)
            prompts_.saveChoices << DocumentPrompts::SaveChoice::discard;
        QVERIFY(manager_->closeAll());
    }
    manager_.reset();
    QTest::qWait(0);
}

void AttachedMediaTest::attachedVideoIsFollowedAndSteered()
{
    writeFile(note("lecture.md"), "");
    NoteWindow *window = open(note("lecture.md"));
    QVERIFY(window && QTest::qWaitForWindowExposed(window));
    TimedTextView *view = editor(window).textView();
    view->setFocus();
    QVERIFY(attachAndWait(window, video_));
    AttachedMediaSource *source = attached(window);
    QCOMPARE(source->name(), QStringLiteral("lecture.webm"));
    QCOMPARE(source->trackKey(), QUrl::fromLocalFile(video_).toString());
    QCOMPARE(editor(window).stampMode(), StampMode::media);
    QVERIFY(source->canSeek());
    QTRY_VERIFY_WITH_TIMEOUT(source->length() && std::abs(*source->length() - 60.0) < 1.0,
                             patience);
    // The pictures show beside the text, and the menu hides and shows them again.
    VideoPanel *panel = window->mediaAttacher()->videoPanel();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), patience);
    QAction *showVideo = panel->showVideoAction();
    QVERIFY(showVideo->isEnabled() && showVideo->isChecked());
    showVideo->trigger();
    QVERIFY(!panel->isVisible());
    showVideo->trigger();
    QVERIFY(panel->isVisible());

    // F8 plays; the position runs on, and the frames reach the panel.
    QSignalSpy frames(panel->videoWidget().videoSink(), &QVideoSink::videoFrameChanged);
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(source->isPlaying(), patience);
    QTRY_VERIFY_WITH_TIMEOUT(source->position().value_or(0) > 1.0, patience);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, patience);
    const auto *label = window->findChild<MediaStatusLabel *>();
    QVERIFY2(label && label->text().startsWith(QStringLiteral("lecture.webm\n00:00:0")),
             qPrintable(label ? label->text() : QString()));
    // Laid out in the toolbar's centre, before the countdown's controls, not drawn over its
    // first item.
    QVERIFY(label->isVisible());
    const auto *clock = window->findChild<MediaClock *>();
    QVERIFY(clock && clock->isAncestorOf(label));
    QVERIFY2(clock->geometry().left() >= window->stampModePicker()->geometry().right() &&
                 clock->geometry().right() <= window->stampClock()->geometry().left(),
             qPrintable(QString("media clock at x %1").arg(clock->geometry().left())));

    // Lines typed now carry the position the player is at.
    for (int line = 0; line < 3; ++line) {
        if (line > 0)
            QTest::keyClick(view, Qt::Key_Return);
        QTest::qWait(300);
        const double before = playerPosition(window);
        QTest::keyClick(view, Qt::Key_A);
        const double after = playerPosition(window);
        const auto stamp = mediaStamp(window, line);
        QVERIFY(stamp);
        QVERIFY2(*stamp >= before - tolerance && *stamp <= after + tolerance,
                 qPrintable(QString("line %1 stamped at %2 s, player at %3..%4 s")
                                .arg(line)
                                .arg(*stamp)
                                .arg(before)
                                .arg(after)));
    }
    const QString text = view->document()->toRawText();

    // F8 pauses and resumes (a little back); F9 and F7 step.
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(!source->isPlaying(), patience);
    const double paused = playerPosition(window);
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(source->isPlaying(), patience);
    QTRY_VERIFY2_WITH_TIMEOUT(
        std::abs(playerPosition(window) - (paused - PlaybackSettings::defaultRewind)) < 0.5,
        qPrintable(
            QString("paused at %1 s, resumed at %2 s").arg(paused).arg(playerPosition(window))),
        patience);
    const double beforeForward = playerPosition(window);
    QTest::keyClick(view, Qt::Key_F9);
    QTRY_VERIFY_WITH_TIMEOUT(playerPosition(window) > beforeForward + 4, patience);
    const double beforeBack = playerPosition(window);
    QTest::keyClick(view, Qt::Key_F7);
    QTRY_VERIFY_WITH_TIMEOUT(playerPosition(window) < beforeBack - 4, patience);
    QTest::keyClick(view, Qt::Key_F9, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(source->rate(), 1.25, patience);

    // A line seeks the file there, less the lead, and plays.
    const double target = std::max(0.0, *mediaStamp(window, 1) - PlaybackSettings::lead());
    source->pause();
    source->seek(40.0);
    QTRY_VERIFY_WITH_TIMEOUT(!source->isPlaying() && playerPosition(window) > 39.0, patience);
    view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(1)));
    QTest::keySequence(view, CommandShortcuts::playFromHere());
    QTRY_VERIFY2_WITH_TIMEOUT(
        std::abs(playerPosition(window) - target) < 0.5 && source->isPlaying(),
        qPrintable(QString("at %1 s, not %2 s").arg(playerPosition(window)).arg(target)), patience);
    // None of the keys touched the text.
    QCOMPARE(view->document()->toRawText(), text);

    // The note's file names the file beside the stamps, absolute as it lies elsewhere.
    bool readsBack = false;
    const QByteArray bytes = window->document().fileBytes(&readsBack);
    QVERIFY(readsBack);
    QVERIFY2(bytes.contains("stamps: media\nmedia-track: " +
                            QUrl::fromLocalFile(video_).toEncoded() + "\nmedia-followed: 1\n"),
             bytes.constData());
    QVERIFY2(bytes.contains("\nmedia-file: " + video_.toUtf8() + "\n"), bytes.constData());

    // Stop Following lets the file go: the panel hides and the note names it no more.
    window->mediaMenu()->stopFollowingAction()->trigger();
    QVERIFY(!panel->isVisible());
    QVERIFY(!showVideo->isEnabled());
    QVERIFY(!window->document().fileBytes().contains("media-file:"));
}

void AttachedMediaTest::unplayableFileLeavesTheNoteAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("droppedOn");
    QTest::addColumn<QString>("message");
    const QString cannotPlay = QStringLiteral("The media file “notes.mp4” cannot be played: ");
    QTest::newRow("not media, chosen") << "notes.mp4" << QString() << cannotPlay;
    QTest::newRow("not media, dropped on the window") << "notes.mp4"
                                                      << "window" << cannotPlay;
    QTest::newRow("not media, dropped on the text") << "notes.mp4"
                                                    << "text" << cannotPlay;
    QTest::newRow("missing") << "gone.webm" << QString() << "The media file “%1” cannot be found.";
}

void AttachedMediaTest::unplayableFileLeavesTheNoteAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QString, droppedOn);
    QFETCH(QString, message);
    const QString path = media_.filePath(name);
    if (message.contains(QLatin1String("%1")))
        message = message.arg(path);

    writeFile(note("podcast.md"), "---\ntimer: 00:30:00\n---\n\nkept as it is\n");
    NoteWindow *window = open(note("podcast.md"));
    QVERIFY(window);
    QVERIFY(attachAndWait(window, tone_));
    AttachedMediaSource *before = attached(window);
    // Audio alone shows no video panel; the toolbar says what is followed.
    QVERIFY(!window->mediaAttacher()->videoPanel()->isVisible());
    QVERIFY(!window->mediaAttacher()->videoPanel()->showVideoAction()->isEnabled());
    editor(window).setStampMode(StampMode::clock);
    const QByteArray bytes = window->document().fileBytes();
    QVERIFY(bytes.contains("media-file: " + tone_.toUtf8() + "\n"));

    QSignalSpy failed(window->mediaAttacher(), &MediaAttacher::attachFailed);
    if (!droppedOn.isEmpty()) {
        // Qt delivers a drop only to the widget that accepted the drag's entry.
        QWidget *target = droppedOn == QLatin1String("text") ? editor(window).textView()->viewport()
                                                             : static_cast<QWidget *>(window);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint inside(10, 10);
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    } else {
        window->mediaAttacher()->attach(path);
    }
    QVERIFY(failed.wait(patience));
    QVERIFY2(notice(window).startsWith(message), qPrintable(notice(window)));
    // The tone is still followed and the note unchanged: text, mode and key.
    QCOMPARE(attached(window), before);
    QCOMPARE(editor(window).stampMode(), StampMode::clock);
    QCOMPARE(window->document().fileBytes(), bytes);
    QVERIFY(!window->mediaAttacher()->pending());
}

void AttachedMediaTest::mediaFileKeyRoundTripsThroughReopening_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("relative");
    QTest::newRow("beside the note") << QString() << true;
    QTest::newRow("below the note") << QStringLiteral("videos/week 3") << true;
    QTest::newRow("elsewhere") << media_.path() << false;
}

void AttachedMediaTest::mediaFileKeyRoundTripsThroughReopening()
{
    QFETCH(QString, folder);
    QFETCH(bool, relative);
    QDir(notes_.path()).mkpath(QStringLiteral("videos/week 3"));
    const QString dir = QDir(notes_.path()).absoluteFilePath(folder);
    const QString path = QDir(dir).filePath(QStringLiteral("talk.webm"));
    if (path != video_) {
        QFile::remove(path);
        QVERIFY(QFile::copy(video_, path));
    }
    const QString key = relative ? QDir(notes_.path()).relativeFilePath(path) : path;

    // A new note attaches the file while it has no folder, then is saved: the key is made
    // relative to where the note went.
    NoteWindow *window = manager_->newDocument();
    QVERIFY(window);
    QVERIFY(attachAndWait(window, path));
    QVERIFY(window->document().fileBytes().contains("media-file: " + path.toUtf8() + "\n"));
    QTest::keyClicks(editor(window).textView(), QStringLiteral("first point"));
    prompts_.savePaths << note("talk.md");
    QVERIFY(manager_->save(window));
    const QByteArray saved = readFile(note("talk.md"));
    QVERIFY2(saved.contains("\nmedia-file: " + key.toUtf8() + "\n"), saved.constData());
    QVERIFY(manager_->closeAll());

    // Reopened, the note follows the file again, in the mode it was saved in.
    window = open(note("talk.md"));
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(attached(window), patience);
    QCOMPARE(attached(window)->trackKey(), QUrl::fromLocalFile(path).toString());
    QCOMPARE(editor(window).stampMode(), StampMode::media);
    QVERIFY(!window->isWindowModified());
    QCOMPARE(window->document().fileBytes(), saved);

    // Saved as a note in a folder of its own, it names the file absolute, so it still finds it.
    QDir(notes_.path()).mkpath(QStringLiteral("archive"));
    prompts_.savePaths << note("archive/talk.md");
    QVERIFY(manager_->saveAs(window));
    const QByteArray moved = readFile(note("archive/talk.md"));
    QVERIFY2(moved.contains("\nmedia-file: " + path.toUtf8() + "\n"), moved.constData());
}

void AttachedMediaTest::fileThatCannotBeReopenedKeepsItsKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "moved away.webm"
                             << "The media file “moved away.webm” of this note cannot be found";
    QTest::newRow("unplayable") << notMedia_ << "The media file “notes.mp4” cannot be played: ";
}

void AttachedMediaTest::fileThatCannotBeReopenedKeepsItsKey()
{
    QFETCH(QString, key);
    QFETCH(QString, message);
    const QByteArray header =
        "---\ntimer: 01:00:00\ndetail: h:m:s\nstamps: media\nmedia-file: " + key.toUtf8() +
        "\n---\n\n";
    writeFile(note("kept.md"), header + "[media 00:00:04.000] said early\n");
    NoteWindow *window = open(note("kept.md"));
    QVERIFY(window);
    QTRY_VERIFY2_WITH_TIMEOUT(notice(window).startsWith(message), qPrintable(notice(window)),
                              patience);
    QVERIFY(!follower(window).source());
    // Edited and saved, the note still names the file, so nothing is lost.
    QTextCursor end(editor(window).textView()->document());
    end.movePosition(QTextCursor::End);
    editor(window).textView()->setTextCursor(end);
    QTest::keyClick(editor(window).textView(), Qt::Key_Return);
    QTest::keyClicks(editor(window).textView(), QStringLiteral("more"));
    QVERIFY(manager_->save(window));
    const QByteArray saved = readFile(note("kept.md"));
    QVERIFY2(saved.startsWith(header), saved.constData());
    QVERIFY(saved.endsWith("said early\nmore\n"));
}

void AttachedMediaTest::fileAttachedWhileTheNoteLoads()
{
    // Long enough to be read in the background for a while.
    QByteArray text = "---\ntimer: 00:45:00\ndetail: h:m:s\n---\n\n";
    for (int i = 0; i < 150000; ++i)
        text += "line " + QByteArray::number(i) + " of a long lecture, with some words in it\n";
    writeFile(note("long.md"), text);
    NoteWindow *window = open(note("long.md"));
    QVERIFY(window && window->document().isReading());
    window->mediaAttacher()->attach(video_);
    QTRY_VERIFY_WITH_TIMEOUT(!window->document().isReading() && !editor(window).isLoading() &&
                                 attached(window),
                             2 * patience);
    QCOMPARE(editor(window).stampMode(), StampMode::media);
    QCOMPARE(editor(window).lineCount(), 150000);
    // A line typed at the end takes the file's position.
    attached(window)->seek(12.0);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(playerPosition(window) - 12.0) < 0.5, patience);
    QTextCursor end(editor(window).textView()->document());
    end.movePosition(QTextCursor::End);
    editor(window).textView()->setTextCursor(end);
    QTest::keyClick(editor(window).textView(), Qt::Key_Return);
    QTest::keyClicks(editor(window).textView(), QStringLiteral("attached while it loaded"));
    const auto stamp = mediaStamp(window, 150000);
    QVERIFY(stamp && std::abs(*stamp - 12.0) < 0.5);
    const QByteArray bytes = window->document().fileBytes();
    QVERIFY2(bytes.startsWith("---\ntimer: 00:45:00\ndetail: h:m:s\nstamps: media\nmedia-track: " +
                              QUrl::fromLocalFile(video_).toEncoded() +
                              "\nmedia-followed: 1\nmedia-file: " + video_.toUtf8() +
                              "\n---\n\nline 0 "),
             bytes.left(200).constData());
    QVERIFY(bytes.endsWith("] attached while it loaded\n"));
}

void AttachedMediaTest::recordingIsFollowedWithTheSameKeys()
{
    QFile::remove(note("meeting.ogg"));
    QVERIFY(QFile::copy(tone_, note("meeting.ogg")));
    writeFile(note("meeting.md"), "---\ntimer: 01:00:00\nrecording: meeting.ogg\n"
                                  "recording-segment: 2026-12-22T09:30:00.000Z 00:00:00.000\n"
                                  "---\n\n[00:59:50.000] said at the start\n");
    NoteWindow *window = open(note("meeting.md"));
    QVERIFY(window && QTest::qWaitForWindowExposed(window));
    TimedTextView *view = editor(window).textView();
    view->setFocus();
    QAction *followRecording = nullptr;
    for (QAction *action : window->mediaMenu()->actions())
        if (action->text() == QLatin1String("Follow &Recording"))
            followRecording = action;
    QVERIFY(followRecording);
    emit window->mediaMenu()->aboutToShow();
    QVERIFY(followRecording->isEnabled());
    followRecording->trigger();
    MediaSource *source = follower(window).source();
    QVERIFY(source && source->isAvailable());
    QCOMPARE(source->trackTitle(), QStringLiteral("meeting.ogg"));
    QCOMPARE(editor(window).stampMode(), StampMode::media);
    QVERIFY(followRecording->isChecked());

    // The transcription keys drive the recording's player.
    QTRY_VERIFY_WITH_TIMEOUT(window->player()->isReady(), patience);
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(window->player()->isPlaying(), patience);
    QTRY_VERIFY_WITH_TIMEOUT(window->player()->position() > 1.0, patience);
    QTest::keyClick(view, Qt::Key_F9);
    QTRY_VERIFY_WITH_TIMEOUT(window->player()->position() > 6.0, patience);
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    QTest::keyClick(view, Qt::Key_Return);
    const double before = window->player()->position();
    QTest::keyClick(view, Qt::Key_A);
    const double after = window->player()->position();
    const auto stamp = mediaStamp(window, 1);
    QVERIFY2(stamp && *stamp >= before - tolerance && *stamp <= after + tolerance,
             qPrintable(QString("stamped at %1 s, the recording at %2..%3 s")
                            .arg(stamp.value_or(-1))
                            .arg(before)
                            .arg(after)));
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(!window->player()->isPlaying(), patience);
    // The recording is no attached file: the note names none.
    QVERIFY(!window->document().fileBytes().contains("media-file:"));
    followRecording->trigger();
    QCOMPARE(follower(window).source(), nullptr);
}

int main(int argc, char *argv[])
{
    // The sound server first: Qt connects to it once, when the application starts.
    tavrinol::testing::PulseAudioServer server;
    if (!server.error().isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AttachedMediaTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AttachedMediaTest.moc"
