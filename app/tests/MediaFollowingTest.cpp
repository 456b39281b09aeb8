// A note following a real desktop player (mpv over a private session bus): lines typed while it
// plays carry its position, the transcription keys steer it from the text, a line seeks it, and
// a player that quits leaves the stamps taken and stamps no more lines until it returns.
#include "AppTesting.h"
#include "CommandShortcuts.h"
#include "CopyStampsButton.h"
#include "DocumentManager.h"
#include "FakeMediaSource.h"
#include "FakeMprisPlayer.h"
#include "MediaClock.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "MediaReopenOffer.h"
#include "MediaSource.h"
#include "MediaStatusLabel.h"
#include "MprisPlayer.h"
#include "NoteFileReading.h"
#include "NoteWindow.h"
#include "PlaybackSettings.h"
#include "SessionBus.h"
#include "StampClock.h"
#include "StampModePicker.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/CoreText.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace tavrinol;
using namespace tavrinol::testing;

namespace {

/// How far a stamp may lie from the player's own position at the key. The accuracy itself is
/// MediaPositionBench's to measure; the suite runs beside other tests on a loaded machine, where
/// the player's reports come late. A stamp of a position that did not run on between reports is
/// off by far more than this.
constexpr double tolerance = 0.2;

const QString fakeService = QStringLiteral("org.mpris.MediaPlayer2.fake");

bool makeTone(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=60"),
                  QStringLiteral("-y"), path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

} // namespace

class MediaFollowingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void linesCarryThePlayersPosition();
    void keysSteerThePlayerFromTheText();
    void aLineSeeksThePlayer();
    void playerThatQuitsStampsNoMore();
    void followsAPlayerByName();
    void playerSeeksAndChangesTrackUnderTheNote();
    void aRefusedRateIsShown();
    void aHungPlayerNeverHoldsTheWindow();
    void aSourceChosenWhileTheNoteLoads();
    void aThreeHourVideo();
    void mediaModeShowsTheSourceAsTheClock();
    void followIsGreyedOutWithoutBus();
    void aNewTrackStampsItsOwnLines();
    void reopeningFindsThePlayersTrack();
    void aLineOfAnotherTrackOpensIt();

private:
    // A shown window with the text focused, following mpv playing the tone (or \a files).
    bool openFollowing(const QStringList &files = {});
    // The `xesam:url` of what the player plays, asked for synchronously.
    QString playerUrl() const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            MprisTestPlayer::service, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
        const QVariant metadata = reply.arguments().value(0).value<QDBusVariant>().variant();
        return qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>())
            .value(QStringLiteral("xesam:url"))
            .toString();
    }
    NoteEditorController &editor() const { return window_->document().session().editor(); }
    MediaSource *source() const { return window_->mediaMenu() ? follower()->source() : nullptr; }
    MediaFollower *follower() const { return window_->findChild<MediaFollower *>(); }
    QString shown() const
    {
        const auto *label = window_->findChild<MediaStatusLabel *>();
        return label && label->isVisible() ? label->text() : QString();
    }
    // Waits until the worked-out position agrees with the player's after a change.
    bool settled() const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            if (source() && source()->isAvailable() && source()->isPlaying() &&
                std::abs(theirs() - source()->position().value_or(-1)) < tolerance)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    double theirs() const
    {
        return playerPosition(QDBusConnection::sessionBus(), MprisTestPlayer::service);
    }
    std::optional<double> mediaStamp(std::int64_t line) const
    {
        const auto stamp = editor().stamp(line);
        if (!stamp || stamp->kind != StampMode::media)
            return std::nullopt;
        return stamp->mediaPosition;
    }

    std::unique_ptr<SessionBus> bus_;
    QTemporaryDir dir_;
    QString tone_;
    QString second_;
    ManualEnvironment time_;
    std::unique_ptr<MprisTestPlayer> mpv_;
    std::unique_ptr<NoteWindow> window_;
};

void MediaFollowingTest::initTestCase()
{
    // The variant without a bus runs with an address nobody answers at.
    if (qEnvironmentVariableIsSet("TAVRINOL_TEST_NO_BUS"))
        return;
    bus_ = std::make_unique<SessionBus>();
    QVERIFY2(bus_->error().isEmpty(), qPrintable(bus_->error()));
    tone_ = dir_.filePath(QStringLiteral("talk.wav"));
    QVERIFY(makeTone(tone_));
    second_ = dir_.filePath(QStringLiteral("second.wav"));
    QVERIFY(makeTone(second_));
}

void MediaFollowingTest::cleanup()
{
    window_.reset();
    mpv_.reset();
}

bool MediaFollowingTest::openFollowing(const QStringList &files)
{
    mpv_ = std::make_unique<MprisTestPlayer>(files.isEmpty() ? QStringList{tone_} : files);
    if (!waitForService(QDBusConnection::sessionBus(), MprisTestPlayer::service))
        return false;
    window_ = time_.newWindow();
    window_->show();
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get()))
        return false;
    editor().textView()->setFocus();
    window_->mediaMenu()->followPlayer(QDBusConnection::sessionBus(), MprisTestPlayer::service);
    QElapsedTimer waited;
    waited.start();
    while (!(source() && source()->isAvailable() && source()->isPlaying()) &&
           waited.elapsed() < 10000)
        QTest::qWait(10);
    // The player's clock runs at its rate a moment after it starts; the source reads it again.
    QTest::qWait(MprisPlayer::firstSettleMs + MprisPlayer::secondSettleMs + 200);
    return settled() && editor().stampMode() == StampMode::media;
}

void MediaFollowingTest::linesCarryThePlayersPosition()
{
    QVERIFY(openFollowing());
    TimedTextView *view = editor().textView();
    for (int line = 0; line < 3; ++line) {
        if (line > 0)
            QTest::keyClick(view, Qt::Key_Return);
        QTest::qWait(300);
        const double before = theirs();
        QTest::keyClick(view, Qt::Key_A);
        const double after = theirs();
        QTest::keyClicks(view, QStringLiteral("bc"));
        const auto stamp = mediaStamp(line);
        QVERIFY(stamp);
        QVERIFY2(*stamp >= before - tolerance && *stamp <= after + tolerance,
                 qPrintable(QString("line %1 stamped at %2 s, player at %3..%4 s")
                                .arg(line)
                                .arg(*stamp)
                                .arg(before)
                                .arg(after)));
    }
    // The window says what it follows, and where the player is.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^mpv: .+\n00:00:\\d\\d$")).match(shown()).hasMatch(),
        qPrintable(shown()));
    // The note's file holds them, and reads back with them.
    bool readsBack = false;
    const QByteArray saved = window_->document().fileBytes(&readsBack);
    QVERIFY(readsBack);
    QVERIFY2(saved.contains("stamps: media\n") && saved.contains("\n[media 00:00:"),
             saved.constData());
}

void MediaFollowingTest::keysSteerThePlayerFromTheText()
{
    QVERIFY(openFollowing());
    TimedTextView *view = editor().textView();
    QTest::keyClicks(view, QStringLiteral("typed"));
    const QString text = view->document()->toRawText();

    source()->seek(10.0);
    QTRY_VERIFY(std::abs(theirs() - 10.0) < 0.5);
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY(!source()->isPlaying());
    QTest::qWait(300);
    const double paused = theirs();
    // Resuming goes back a little, so the words the pause cut off are heard again.
    QTest::keyClick(view, Qt::Key_F8);
    QTRY_VERIFY(source()->isPlaying());
    QTRY_VERIFY2(std::abs(theirs() - (paused - PlaybackSettings::defaultRewind)) < 0.3,
                 qPrintable(QString("paused at %1 s, resumed at %2 s").arg(paused).arg(theirs())));

    QTest::qWait(300);
    const double before = *source()->position();
    QTest::keyClick(view, Qt::Key_F9);
    QTRY_VERIFY(*source()->position() > before + 4);
    const double forward = *source()->position();
    QTest::keyClick(view, Qt::Key_F7);
    QTRY_VERIFY(*source()->position() < forward - 4);

    QTest::keyClick(view, Qt::Key_F9, Qt::ShiftModifier);
    QTRY_COMPARE(source()->rate(), 1.25);
    QTRY_VERIFY2(shown().endsWith(QStringLiteral(" · 1.25×")), qPrintable(shown()));
    QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
    QTRY_COMPARE(source()->rate(), 1.0);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
        QTest::qWait(100);
    }
    QTRY_COMPARE(source()->rate(), MediaFollower::slowest);
    // One more press past the slowest says so rather than nothing.
    QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
    QCOMPARE(window_->noteStatusBar()->noticeText(),
             QStringLiteral("Already at the slowest speed, 0.5\u00d7."));
    // The keys left the text alone.
    QCOMPARE(view->document()->toRawText(), text);
}

void MediaFollowingTest::aLineSeeksThePlayer()
{
    QVERIFY(openFollowing());
    TimedTextView *view = editor().textView();
    source()->seek(20.0);
    QTRY_VERIFY(std::abs(*source()->position() - 20.0) < 0.5);
    QTest::keyClicks(view, QStringLiteral("at twenty"));
    const auto stamp = mediaStamp(0);
    QVERIFY(stamp && *stamp >= 20.0);
    source()->seek(40.0);
    QTRY_VERIFY(*source()->position() > 39.0);

    // Each way of asking: the menu item, Play from Here's key, a click on the stamp; the player
    // was paused in between and goes to the stamp less the lead, playing.
    const double target = std::max(0.0, *stamp - PlaybackSettings::lead());
    for (const QString way : {"menu", "key", "click"}) {
        source()->pause();
        source()->seek(40.0);
        QTRY_VERIFY(!source()->isPlaying() && *source()->position() > 39.0);
        if (way == QLatin1String("menu")) {
            window_->mediaMenu()->seekToLineAction()->trigger();
        } else if (way == QLatin1String("key")) {
            QTest::keySequence(view, CommandShortcuts::playFromHere());
        } else {
            const QRectF geometry = view->blockGeometry(view->document()->findBlockByNumber(0));
            QPoint point = editor().gutter()->mapFromGlobal(
                view->viewport()->mapToGlobal(geometry.center().toPoint()));
            point.setX(editor().gutter()->width() / 2);
            QTest::mouseClick(editor().gutter(), Qt::LeftButton, {}, point);
        }
        QTRY_VERIFY2(std::abs(theirs() - target) < 0.5 && source()->isPlaying(), qPrintable(way));
        QVERIFY2(settled(), qPrintable(way));
    }
    QCOMPARE(view->document()->toRawText(), QStringLiteral("at twenty"));
}

void MediaFollowingTest::playerThatQuitsStampsNoMore()
{
    QVERIFY(openFollowing());
    TimedTextView *view = editor().textView();
    QTest::keyClicks(view, QStringLiteral("before"));
    const auto taken = mediaStamp(0);
    QVERIFY(taken);

    QSignalSpy notices(follower(), &MediaFollower::notice);
    mpv_->quit();
    QTRY_VERIFY(!source()->isAvailable());
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(),
             QStringLiteral("mpv is gone: new lines get no media stamp until it returns."));
    QCOMPARE(shown(), QStringLiteral("mpv is not running"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("while gone"));
    QCOMPARE(editor().stamp(1), std::nullopt);
    QCOMPARE(mediaStamp(0), taken);
    QCOMPARE(editor().stampMode(), StampMode::media);

    mpv_ = std::make_unique<MprisTestPlayer>(QStringList{tone_});
    QTRY_VERIFY_WITH_TIMEOUT(source()->isAvailable() && source()->position(), 10000);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("back"));
    QVERIFY(mediaStamp(2));
    QCOMPARE(mediaStamp(0), taken);
}

// As `Tavrinol --follow-player NAME` does: a running player by its name, or one yet to start.
void MediaFollowingTest::followsAPlayerByName()
{
    mpv_ = std::make_unique<MprisTestPlayer>(QStringList{tone_});
    QVERIFY(waitForService(QDBusConnection::sessionBus(), MprisTestPlayer::service));
    window_ = time_.newWindow();
    QSignalSpy notices(follower(), &MediaFollower::notice);
    window_->mediaMenu()->followPlayerNamed(QStringLiteral("mpv"));
    QTRY_VERIFY(source() && source()->isAvailable());
    QCOMPARE(source()->name(), QStringLiteral("mpv"));
    QCOMPARE(editor().stampMode(), StampMode::media);
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.takeFirst().at(0).toString(),
             QStringLiteral("Following mpv: new lines are stamped with its position."));

    window_->mediaMenu()->followPlayerNamed(QStringLiteral("celluloid"));
    QTRY_COMPARE(notices.size(), 1);
    QVERIFY(notices.at(0).at(0).toString().contains(QStringLiteral("celluloid")));
    QVERIFY(source() && !source()->isAvailable());

    // Let go, nothing is followed and new lines take no media stamp.
    notices.clear();
    window_->mediaMenu()->stopFollowingAction()->trigger();
    QCOMPARE(source(), nullptr);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.at(0).at(0).toString().startsWith(QStringLiteral("Stopped following")));
    QVERIFY(!window_->mediaMenu()->playPauseAction()->isEnabled());
    editor().appendText(u"after");
    QCOMPARE(editor().stamp(0), std::nullopt);
}

// The user seeks in the player, then it moves to the next track, while the note is typed: each
// next line is stamped where the player is now, not where it was.
void MediaFollowingTest::playerSeeksAndChangesTrackUnderTheNote()
{
    QVERIFY(openFollowing({tone_, second_}));
    TimedTextView *view = editor().textView();
    QTest::keyClicks(view, QStringLiteral("start"));
    QVERIFY(mediaStamp(0) && *mediaStamp(0) < 10);

    QDBusMessage seek = QDBusMessage::createMethodCall(
        MprisTestPlayer::service, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seek"));
    seek << qlonglong(30'000'000);
    QCOMPARE(QDBusConnection::sessionBus().call(seek).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(source()->position().value_or(0) > 29);
    QTest::keyClick(view, Qt::Key_Return);
    const double before = theirs();
    QTest::keyClicks(view, QStringLiteral("after the seek"));
    const double after = theirs();
    QVERIFY(mediaStamp(1));
    QVERIFY2(*mediaStamp(1) >= before - tolerance && *mediaStamp(1) <= after + tolerance,
             qPrintable(QString("stamped at %1 s, player at %2..%3 s")
                            .arg(*mediaStamp(1))
                            .arg(before)
                            .arg(after)));

    QVERIFY(callPlayer(QDBusConnection::sessionBus(), MprisTestPlayer::service,
                       QStringLiteral("Next")));
    QTRY_VERIFY(source()->trackKey().endsWith(QStringLiteral("second.wav")) &&
                source()->position());
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("next track"));
    QVERIFY2(mediaStamp(2) && *mediaStamp(2) < 5,
             qPrintable(QString::number(mediaStamp(2).value_or(-1))));
    QVERIFY(*mediaStamp(1) > 29);
}

// A player whose range stops at 1× refuses Faster; the status bar says so, the rate stays.
void MediaFollowingTest::aRefusedRateIsShown()
{
    FakeMprisPlayer fake(bus_->connect(QStringLiteral("fake-rate")), fakeService);
    QVERIFY(fake.isRegistered());
    fake.setPlayer({{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                    {QStringLiteral("Position"), qlonglong(3'000'000)},
                    {QStringLiteral("Rate"), 1.0},
                    {QStringLiteral("MinimumRate"), 1.0},
                    {QStringLiteral("MaximumRate"), 1.0},
                    {QStringLiteral("CanControl"), true}});
    window_ = time_.newWindow();
    window_->mediaMenu()->followPlayer(QDBusConnection::sessionBus(), fakeService);
    QTRY_VERIFY(source()->isAvailable());
    window_->mediaMenu()->fasterAction()->trigger();
    QCOMPARE(window_->noteStatusBar()->noticeText(),
             QStringLiteral("Fake Player does not play at 1.25×."));
    QCOMPARE(source()->rate(), 1.0);
    QVERIFY(!fake.calls().contains(QStringLiteral("Set")));
}

// A player that keeps its name on the bus and answers nothing (stopped, as one that hangs): the
// keys return before any answer, the failure is said once the call's time runs out, and
// following it anew waits for nothing either. It goes on once the player answers again.
void MediaFollowingTest::aHungPlayerNeverHoldsTheWindow()
{
    QVERIFY(openFollowing());
    TimedTextView *view = editor().textView();
    auto *player = qobject_cast<MprisPlayer *>(source());
    QVERIFY(player);
    player->setCallTimeout(500);
    QSignalSpy notices(follower(), &MediaFollower::notice);
    mpv_->suspend(true);
    QTest::keyClick(view, Qt::Key_F8);
    // A call that waited for the answer would have failed by now.
    QCOMPARE(notices.size(), 0);
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("mpv did not answer."));
    QTest::keyClicks(view, QStringLiteral("typed meanwhile"));
    QCOMPARE(view->document()->toRawText(), QStringLiteral("typed meanwhile"));

    // Followed anew while it hangs: nothing to stamp with until it answers.
    window_->mediaMenu()->followPlayer(QDBusConnection::sessionBus(), MprisTestPlayer::service);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("while hung"));
    QCOMPARE(editor().stamp(1), std::nullopt);
    mpv_->suspend(false);
    QTRY_VERIFY_WITH_TIMEOUT(source()->isAvailable() && source()->position(), 10000);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("answered"));
    QVERIFY(mediaStamp(2));
}

// A source chosen while a long note is still read: the note comes in whole, in media-position
// stamps, with the line typed meanwhile stamped at the source's position of that moment.
void MediaFollowingTest::aSourceChosenWhileTheNoteLoads()
{
    ScriptedPrompts prompts;
    DocumentManager manager(prompts, time_.environment());
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i)
        bytes += "line " + QByteArray::number(i) + " of a long lecture, with some words in it\n";
    const QString path = dir_.filePath(QStringLiteral("long.md"));
    writeFile(path, bytes);
    NoteWindow *window = manager.openFile(path);
    QVERIFY(window);
    QVERIFY(window->document().isReading());
    auto fake = std::make_unique<FakeMediaSource>();
    fake->at = 42.5;
    FakeMediaSource *followed = fake.get();
    window->mediaMenu()->follower().follow(std::move(fake));
    editorOf(window).setStampMode(StampMode::media);
    TimedTextView *view = editorOf(window).textView();
    // A line of its own above the first.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClicks(view, QStringLiteral("typed early"));
    followed->at = 99.0;
    QVERIFY(QTest::qWaitFor(
        [window] { return !window->document().isReading() && !editorOf(window).isLoading(); },
        60000));
    NoteEditorController &loaded = editorOf(window);
    QCOMPARE(loaded.stampMode(), StampMode::media);
    QCOMPARE(loaded.lines().size(), std::size_t(30001));
    const auto stamp = loaded.stamp(0);
    QVERIFY(stamp && stamp->kind == StampMode::media);
    QCOMPARE(stamp->mediaPosition, std::optional<double>(42.5));
    QCOMPARE(loaded.lines()[1].text,
             std::u16string(u"line 0 of a long lecture, with some words in it"));
    QVERIFY(window->mediaMenu()->follower().source());
}

// Three hours into a long video: the toolbar and the stamp carry the hours, and the note reads
// back with the same position.
void MediaFollowingTest::aThreeHourVideo()
{
    FakeMprisPlayer fake(bus_->connect(QStringLiteral("fake-long")), fakeService);
    QVERIFY(fake.isRegistered());
    fake.setPlayer({{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")},
                    {QStringLiteral("Position"), qlonglong(10'799'250'000)},
                    {QStringLiteral("CanControl"), true},
                    {QStringLiteral("Metadata"),
                     QVariantMap{{QStringLiteral("mpris:length"), qlonglong(10'800'000'000)},
                                 {QStringLiteral("xesam:title"), QStringLiteral("Long talk")}}}});
    window_ = time_.newWindow();
    window_->show();
    window_->mediaMenu()->followPlayer(QDBusConnection::sessionBus(), fakeService);
    QTRY_VERIFY(source()->isAvailable() && source()->position());
    QCOMPARE(shown(), QStringLiteral("Fake Player: Long talk\n02:59:59"));
    editor().appendText(u"near the end");
    QCOMPARE(mediaStamp(0), std::optional<double>(10799.25));
    const QByteArray saved = window_->document().fileBytes();
    QVERIFY2(saved.contains("[media 02:59:59.250"), saved.constData());
    const NoteSnapshot read = MarkdownNote::snapshot(CoreText::view(QString::fromUtf8(saved)));
    QCOMPARE(read.lines.size(), std::size_t(1));
    QVERIFY(read.lines[0].stamp && read.lines[0].stamp->kind == StampMode::media);
    QCOMPARE(read.lines[0].stamp->mediaPosition, std::optional<double>(10799.25));
}

// In media-position mode the toolbar's clock is the source's: its transport buttons and what it
// plays, where; the countdown's controls stay beside it. Nothing followed, it says how to follow.
void MediaFollowingTest::mediaModeShowsTheSourceAsTheClock()
{
    window_ = time_.newWindow();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto *clock = window_->findChild<MediaClock *>();
    QVERIFY(clock);
    QVERIFY(!clock->isVisible());
    QVERIFY(window_->stampClock()->isVisible());

    editor().setStampMode(StampMode::media);
    // The toolbar shows and hides its widgets when it lays itself out.
    QTRY_VERIFY(clock->isVisible());
    QVERIFY(clock->hint()->isVisible());
    QVERIFY(!clock->backButton()->isEnabled());
    QVERIFY(window_->stampClock()->timerClock()->isVisible());
    // The picker says which mode it is, not Countdown.
    QVERIFY(window_->stampModePicker()->mediaSegment()->isChecked());
    QVERIFY(!window_->stampModePicker()->countdownSegment()->isChecked());

    auto fake = std::make_unique<FakeMediaSource>();
    FakeMediaSource *followed = fake.get();
    fake->at = 75.0;
    fake->speed = 1.5;
    follower()->follow(std::move(fake));
    QVERIFY(!clock->hint()->isVisible());
    QCOMPARE(shown(), QStringLiteral("Fake: Fake track\n00:01:15 · 1.5×"));
    // The label sits inside the clock, before the countdown's controls.
    QVERIFY(clock->statusLabel()->isVisible());
    QVERIFY(clock->x() < window_->stampClock()->x());
    QVERIFY(window_->stampClock()->timerClock()->isVisible());
    // A long title is cut short; the tooltip holds it whole.
    followed->title = QString(200, QLatin1Char('x'));
    emit followed->changed();
    QVERIFY(shown().contains(QStringLiteral("…")));
    QCOMPARE(clock->statusLabel()->toolTip(), QStringLiteral("Fake: ") + followed->title);
    QVERIFY(clock->width() < window_->width() / 2);
    // Everything still fits the toolbar of a new window: nothing is pushed into its overflow.
    QTRY_VERIFY(window_->stampClock()->timerClock()->isVisible());
    QVERIFY(window_->copyButton()->isVisible());

    clock->backButton()->click();
    clock->forwardButton()->click();
    clock->playPauseButton()->click();
    QCOMPARE(followed->calls, (QStringList{"seekBy -5", "seekBy 5", "seek 73", "play"}));

    // Following a source in countdown mode shows it too; letting it go there hides it.
    editor().setStampMode(StampMode::countdown);
    QVERIFY(window_->stampModePicker()->countdownSegment()->isChecked());
    QTest::qWait(50);
    QVERIFY(clock->isVisible());
    follower()->follow(nullptr);
    QTRY_VERIFY(!clock->isVisible());
    QVERIFY(window_->stampClock()->isVisible());
}

void MediaFollowingTest::followIsGreyedOutWithoutBus()
{
    if (!qEnvironmentVariableIsSet("TAVRINOL_TEST_NO_BUS"))
        QSKIP("runs in the variant without a session bus (app.MediaFollowingTest.nobus)");
    window_ = time_.newWindow();
    MediaMenu *menu = window_->mediaMenu();
    QVERIFY(menu);
    emit menu->aboutToShow();
    QVERIFY(!menu->followPlayerAction()->isEnabled());
    QVERIFY2(menu->followPlayerAction()->toolTip().startsWith(QStringLiteral("No session bus")),
             qPrintable(menu->followPlayerAction()->toolTip()));
    QVERIFY(!menu->playPauseAction()->isEnabled());
    // As `--follow-player mpv` asks: the reason, not a player said to be missing.
    QSignalSpy notices(follower(), &MediaFollower::notice);
    menu->followPlayerNamed(QStringLiteral("mpv"));
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.at(0).at(0).toString().startsWith(QStringLiteral("No session bus")),
             qPrintable(notices.at(0).at(0).toString()));
    QCOMPARE(follower()->source(), nullptr);
}

// The player moves on to the next file: lines typed from then on belong to that track, and the
// note's file names both tracks and follows the second.
void MediaFollowingTest::aNewTrackStampsItsOwnLines()
{
    const QString second = dir_.filePath(QStringLiteral("second.wav"));
    QVERIFY(QFile::exists(second) || QFile::copy(tone_, second));
    QVERIFY(openFollowing({tone_, second}));
    TimedTextView *view = editor().textView();
    QTest::keyClicks(view, QStringLiteral("first"));
    const QString firstKey = source()->trackKey();
    QVERIFY(callPlayer(QDBusConnection::sessionBus(), MprisTestPlayer::service,
                       QStringLiteral("Next")));
    QTRY_VERIFY_WITH_TIMEOUT(source()->trackKey() != firstKey, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(source()->position(), 10000);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("second"));

    QCOMPARE(editor().stamp(0)->mediaTrack, 0);
    QVERIFY(mediaStamp(1));
    QCOMPARE(editor().stamp(1)->mediaTrack, 1);
    QCOMPARE(editor().mediaTracks().size(), 2u);
    QCOMPARE(QString::fromStdU16String(editor().mediaTracks()[0].location), firstKey);
    QVERIFY(QString::fromStdU16String(editor().mediaTracks()[1].location).endsWith("second.wav"));
    QCOMPARE(editor().followedMediaTrack(), 1);
    const QByteArray saved = window_->document().fileBytes();
    QVERIFY2(saved.contains("\nmedia-track: " + firstKey.toUtf8() + "\n") &&
                 saved.contains("second.wav\n") && saved.contains("\nmedia-followed: 2\n") &&
                 saved.contains("\n[media 00:00:") && saved.contains("\n[media 2 00:00:"),
             saved.constData());
}

// A note whose file says it followed a track: reopened while a player plays that track, a note
// in media-position mode follows the player again; another note says which player plays it;
// when none plays it, the status bar names the track the note was taken against. The note is
// read in the background, as large notes are.
void MediaFollowingTest::reopeningFindsThePlayersTrack()
{
    mpv_ = std::make_unique<MprisTestPlayer>(QStringList{tone_});
    QVERIFY(waitForService(QDBusConnection::sessionBus(), MprisTestPlayer::service));
    QString url;
    QTRY_VERIFY_WITH_TIMEOUT(!(url = playerUrl()).isEmpty(), 10000);
    const struct {
        const char *mode;
        QString location;
        bool follows;
        QString notice;
    } cases[] = {
        {"media", url, true, {}},
        {"clock", url, false,
         QStringLiteral("mpv plays \u201cthe talk\u201d, which this note was taken against: "
                        "Media \u2192 Follow Player\u2026 follows it.")},
        {"media", QStringLiteral("file:///elsewhere/other.wav"), false,
         QStringLiteral("This note was taken against \u201cthe talk\u201d, which no player plays "
                        "now.")},
    };
    for (const auto &c : cases) {
        const QString path = dir_.filePath(QStringLiteral("reopened.md"));
        writeFile(path, QByteArray("---\ntimer: 01:00:00\ndetail: h:m:s\nstamps: ") + c.mode +
                            "\nmedia-track: " + c.location.toUtf8() +
                            "\nmedia-title: the talk\nmedia-followed: 1\n---\n\n"
                            "[media 00:00:05.000] said\n");
        auto reading = NoteFileReading::start(path, [](std::u16string_view text) {
            return TimedNoteDocument::read(text, TimedNoteDocument::FileKind::note);
        });
        QVERIFY(reading);
        window_ = std::make_unique<NoteWindow>(
            TimedNoteDocument::fromReading(std::move(reading), time_.environment()));
        auto *offer = window_->findChild<MediaReopenOffer *>();
        QVERIFY(offer);
        QSignalSpy notices(offer, &MediaReopenOffer::notice);
        if (c.follows) {
            QTRY_VERIFY_WITH_TIMEOUT(source() && source()->isAvailable(), 10000);
            QCOMPARE(source()->trackKey(), url);
            QVERIFY(notices.isEmpty());
            // Following the note's own track again changes nothing in the note.
            QTest::qWait(200);
            QCOMPARE(window_->document().revision(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 10000);
            QCOMPARE(notices.at(0).at(0).toString(), c.notice);
            QCOMPARE(source(), nullptr);
        }
        window_.reset();
    }
}

// Play from Here on a line stamped against a track the player no longer plays: the player opens
// that track (OpenUri) and goes to the line's position in it. A track it cannot open is named in
// the status bar.
void MediaFollowingTest::aLineOfAnotherTrackOpensIt()
{
    const QString second = dir_.filePath(QStringLiteral("second.wav"));
    QVERIFY(QFile::exists(second) || QFile::copy(tone_, second));
    QVERIFY(openFollowing({tone_, second}));
    TimedTextView *view = editor().textView();
    source()->seek(20.0);
    QTRY_VERIFY(std::abs(*source()->position() - 20.0) < 0.5);
    QTest::keyClicks(view, QStringLiteral("at twenty"));
    const auto stamp = mediaStamp(0);
    QVERIFY(stamp && *stamp >= 20.0);
    const QString firstKey = source()->trackKey();
    QVERIFY(callPlayer(QDBusConnection::sessionBus(), MprisTestPlayer::service,
                       QStringLiteral("Next")));
    QTRY_VERIFY_WITH_TIMEOUT(source()->trackKey() != firstKey && source()->position(), 10000);

    QSignalSpy notices(follower(), &MediaFollower::notice);
    QVERIFY(follower()->playLine(0, 1.0));
    QTRY_VERIFY_WITH_TIMEOUT(playerUrl() == firstKey, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(theirs() - (*stamp - 1.0)) < 0.5, 10000);
    QVERIFY(source()->isPlaying());
    QVERIFY2(notices.size() >= 1 && notices.at(0).at(0).toString().startsWith("Opening "),
             notices.isEmpty() ? "no notice" : qPrintable(notices.at(0).at(0).toString()));

    const struct {
        const char16_t *location;
        const char *notice;
    } refused[] = {
        {u"/7", "mpv cannot open \u201c/7\u201d: it is no address."},
        {u"gopher://example.org/talk.wav",
         "mpv cannot open \u201cgopher://example.org/talk.wav\u201d: it opens no gopher "
         "addresses."},
    };
    for (const auto &c : refused) {
        std::vector<MediaTrack> tracks = editor().mediaTracks();
        tracks.push_back(MediaTrack{c.location, u""});
        editor().load({NoteSnapshot::Line(
            u"elsewhere",
            LineStamp::media(5, std::nullopt, static_cast<std::uint16_t>(tracks.size() - 1)))});
        editor().setMediaTracks(tracks, editor().followedMediaTrack());
        notices.clear();
        QVERIFY(follower()->playLine(0, 1.0));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QString::fromUtf8(c.notice));
    }
}

TAVRINOL_TEST_MAIN(MediaFollowingTest)
#include "MediaFollowingTest.moc"
