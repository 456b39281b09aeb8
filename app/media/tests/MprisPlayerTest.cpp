// Following a desktop player over D-Bus: a real mpv on a private session bus, and a fake player
// for the bad values and the silence that real players seldom show.
#include "MprisPlayer.h"
#include "FakeMprisPlayer.h"
#include "MediaSourceClock.h"
#include "MprisDirectory.h"
#include "SessionBus.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace tavrinol;
using namespace tavrinol::testing;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

/// How far a worked-out position may lie from the player's own. The accuracy itself (tens of
/// milliseconds) is MediaPositionBench's to measure; here the suite runs beside other tests on a
/// loaded machine, where mpv's own reports come late. A position that did not run on between the
/// player's reports, or ran at the wrong rate, is off by far more than this within a second.
constexpr double tolerance = 0.2;
/// Past the reads a source makes after a change (milliseconds).
constexpr int settling = MprisPlayer::firstSettleMs + MprisPlayer::secondSettleMs + 200;

// A tone of \a seconds at \a path, made with ffmpeg. At 48 kHz mpv reports its position to within
// a few tens of milliseconds; at 8 kHz it moves in steps of a quarter second.
bool makeTone(const QString &path, int seconds, const QString &title)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                  QStringLiteral("-metadata"), QStringLiteral("title=%1").arg(title),
                  QStringLiteral("-y"), path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

} // namespace

class MprisPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void clockWorksPositionOut_data();
    void clockWorksPositionOut();
    void matchesPlayerNames_data();
    void matchesPlayerNames();

    void positionFollowsThePlayer();
    void seeksAndReadsBack();
    void pausesAndPlays();
    void changesRate();
    void refusedRatesAreReported_data();
    void refusedRatesAreReported();
    void followsTrackChange();
    void playerQuitsAndReturns();
    void listsPlayers();
    void badValuesAreTamed();
    void silentPlayerTimesOut();
    void opensAnotherTrackThenSeeksInIt();
    void noBusIsExplained();

private:
    // Starts mpv on the tone and follows it until it plays.
    bool followMpv(const QStringList &files = {});
    double ours() const { return source_->position().value_or(-1); }
    // Waits until the worked-out position agrees with the player's after a change, within
    // \a allowed seconds.
    bool settled(double allowed = tolerance)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            if (source_->isAvailable() && source_->isPlaying() &&
                std::abs(theirs() - ours()) < allowed)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    double theirs() const { return playerPosition(bus_, MprisTestPlayer::service); }

    std::unique_ptr<SessionBus> daemon_;
    QDBusConnection bus_{QString()};
    QTemporaryDir dir_;
    QString tone_;
    QString second_;
    std::unique_ptr<MprisTestPlayer> mpv_;
    std::unique_ptr<MprisPlayer> source_;
};

void MprisPlayerTest::initTestCase()
{
    daemon_ = std::make_unique<SessionBus>();
    QVERIFY2(daemon_->error().isEmpty(), qPrintable(daemon_->error()));
    bus_ = daemon_->connect(QStringLiteral("test"));
    QVERIFY2(bus_.isConnected(), qPrintable(bus_.lastError().message()));
    tone_ = dir_.filePath(QStringLiteral("lecture.wav"));
    second_ = dir_.filePath(QStringLiteral("second.wav"));
    QVERIFY(makeTone(tone_, 40, QStringLiteral("Lecture tone")));
    QVERIFY(makeTone(second_, 40, QStringLiteral("Second tone")));
}

void MprisPlayerTest::cleanup()
{
    source_.reset();
    mpv_.reset();
}

bool MprisPlayerTest::followMpv(const QStringList &files)
{
    mpv_ = std::make_unique<MprisTestPlayer>(files.isEmpty() ? QStringList{tone_} : files);
    if (!waitForService(bus_, MprisTestPlayer::service))
        return false;
    source_ = std::make_unique<MprisPlayer>(bus_, MprisTestPlayer::service);
    QElapsedTimer waited;
    waited.start();
    while (!(source_->isAvailable() && source_->isPlaying() && source_->position()) &&
           waited.elapsed() < 10000)
        QTest::qWait(10);
    // The player's own clock needs a moment after starting; the source reads it again then.
    QTest::qWait(settling);
    return settled();
}

void MprisPlayerTest::clockWorksPositionOut_data()
{
    QTest::addColumn<double>("reported");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<std::optional<double>>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("playing moves on")
        << 10.0 << 1.0 << true << 0.0 << 2.5 << std::optional<double>(12.5);
    QTest::newRow("at rate 1.5") << 10.0 << 1.5 << true << 0.0 << 2.0
                                 << std::optional<double>(13.0);
    QTest::newRow("paused stays") << 10.0 << 1.0 << false << 0.0 << 5.0
                                  << std::optional<double>(10.0);
    QTest::newRow("stops at the end")
        << 58.0 << 1.0 << true << 60.0 << 5.0 << std::optional<double>(60.0);
    QTest::newRow("past the end is the end")
        << 75.0 << 1.0 << false << 60.0 << 0.0 << std::optional<double>(60.0);
    QTest::newRow("negative is the start")
        << -3.0 << 1.0 << false << 0.0 << 0.0 << std::optional<double>(0.0);
    QTest::newRow("not finite is none")
        << nan << 1.0 << true << 0.0 << 1.0 << std::optional<double>();
    QTest::newRow("infinite is none")
        << inf << 1.0 << true << 0.0 << 1.0 << std::optional<double>();
    QTest::newRow("NaN rate keeps 1")
        << 10.0 << nan << true << 0.0 << 2.0 << std::optional<double>(12.0);
    QTest::newRow("negative rate keeps 1")
        << 10.0 << -2.0 << true << 0.0 << 2.0 << std::optional<double>(12.0);
    QTest::newRow("zero rate keeps 1")
        << 10.0 << 0.0 << true << 0.0 << 2.0 << std::optional<double>(12.0);
    QTest::newRow("infinite length is unknown")
        << 100.0 << 1.0 << true << inf << 1.0 << std::optional<double>(101.0);
    QTest::newRow("three hours") << 10799.0 << 2.0 << true << 10800.0 << 0.25
                                 << std::optional<double>(10799.5);
}

void MprisPlayerTest::clockWorksPositionOut()
{
    QFETCH(double, reported);
    QFETCH(double, rate);
    QFETCH(bool, playing);
    QFETCH(double, length);
    QFETCH(double, elapsed);
    QFETCH(std::optional<double>, expected);

    const MediaSourceClock::TimePoint start{100s};
    MediaSourceClock clock;
    if (length != 0)
        clock.setLength(length);
    clock.setRate(rate, start);
    clock.setPlaying(playing, start);
    clock.setPosition(reported, start);
    const auto at = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(elapsed));
    const auto position = clock.position(at);
    QCOMPARE(position.has_value(), expected.has_value());
    if (expected)
        QVERIFY2(std::abs(*position - *expected) < 1e-9,
                 qPrintable(QString("%1 instead of %2").arg(*position).arg(*expected)));
    QVERIFY(std::isfinite(clock.rate()) && clock.rate() > 0);
}

void MprisPlayerTest::matchesPlayerNames_data()
{
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QString p = QStringLiteral("org.mpris.MediaPlayer2.");
    QTest::newRow("exact") << QStringList{p + "vlc", p + "mpv"} << "mpv" << p + "mpv";
    QTest::newRow("instance") << QStringList{p + "vlc.instance4711"} << "vlc"
                              << p + "vlc.instance4711";
    QTest::newRow("exact before instance")
        << QStringList{p + "mpv.instance2", p + "mpv"} << "mpv" << p + "mpv";
    QTest::newRow("first instance by name")
        << QStringList{p + "vlc.instance9", p + "vlc.instance12"} << "vlc" << p + "vlc.instance12";
    QTest::newRow("no prefix match") << QStringList{p + "mpvx"} << "mpv" << QString();
    QTest::newRow("letter case counts") << QStringList{p + "mpv"} << "MPV" << QString();
    QTest::newRow("empty name") << QStringList{p} << "" << QString();
    QTest::newRow("not a player") << QStringList{"org.example.mpv"} << "mpv" << QString();
}

void MprisPlayerTest::matchesPlayerNames()
{
    QFETCH(QStringList, services);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(MprisDirectory::matchPlayer(services, name).value_or(QString()), expected);
}

void MprisPlayerTest::positionFollowsThePlayer()
{
    QVERIFY(followMpv());
    QCOMPARE(source_->name(), QStringLiteral("mpv"));
    QVERIFY(source_->trackKey().endsWith(QStringLiteral("lecture.wav")));
    QVERIFY(source_->canSeek());
    // The worked-out position, read on either side of the player's own answer, brackets it.
    for (int round = 0; round < 5; ++round) {
        QTest::qWait(200);
        const double before = ours();
        const double player = theirs();
        const double after = ours();
        QVERIFY2(
            player >= before - tolerance && player <= after + tolerance,
            qPrintable(
                QString("player at %1 s, worked out %2..%3 s").arg(player).arg(before).arg(after)));
    }
}

void MprisPlayerTest::seeksAndReadsBack()
{
    QVERIFY(followMpv());
    QSignalSpy changed(source_.get(), &MediaSource::changed);
    source_->seek(20.0);
    QTRY_VERIFY(std::abs(ours() - 20.0) < 0.5);
    QVERIFY2(settled(),
             qPrintable(QString("player at %1 s, worked out %2 s").arg(theirs()).arg(ours())));
    source_->seekBy(-5.0);
    QTRY_VERIFY(std::abs(ours() - 15.0) < 0.5);
    QVERIFY(settled());

    // A seek made in the player itself (the user dragging its slider) reaches us by its signal.
    QDBusMessage seek = QDBusMessage::createMethodCall(
        MprisTestPlayer::service, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seek"));
    seek << qlonglong(10'000'000);
    QCOMPARE(bus_.call(seek).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(std::abs(ours() - 25.0) < 0.5);
    QVERIFY(settled());
    QVERIFY(!changed.isEmpty());
}

void MprisPlayerTest::pausesAndPlays()
{
    QVERIFY(followMpv());
    source_->pause();
    QTRY_VERIFY(!source_->isPlaying());
    // Paused, the position stands still where the player stands.
    QTest::qWait(300);
    const double paused = ours();
    QTest::qWait(300);
    QCOMPARE(ours(), paused);
    QVERIFY(std::abs(theirs() - paused) < tolerance);

    source_->togglePlaying();
    QTRY_VERIFY(source_->isPlaying());
    QVERIFY(settled());
    QVERIFY(ours() > paused);
}

void MprisPlayerTest::changesRate()
{
    QVERIFY(followMpv());
    QSignalSpy failed(source_.get(), &MediaSource::commandFailed);
    source_->setRate(1.5);
    QTRY_COMPARE(source_->rate(), 1.5);
    QTest::qWait(settling);
    // At 1.5× mpv's own Position strays further from a steady clock (up to 57 ms in
    // MediaPositionBench, against 25 ms at 1×): the allowance grows with the rate.
    const double allowed = tolerance * 1.5;
    QVERIFY(settled(allowed));
    const double before = ours();
    const double player = theirs();
    const double after = ours();
    QVERIFY2(player >= before - allowed && player <= after + allowed,
             qPrintable(QString("player at %1 s, worked out %2..%3 s at 1.5×")
                            .arg(player)
                            .arg(before)
                            .arg(after)));
    QVERIFY(failed.isEmpty());

    // Rates no player can play are refused here, with a message, and change nothing.
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e9}) {
        source_->setRate(rate);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.takeFirst().at(0).toString().isEmpty());
    }
    QCOMPARE(source_->rate(), 1.5);
}

void MprisPlayerTest::refusedRatesAreReported_data()
{
    QTest::addColumn<double>("maximum");  // 0: the player gives no range
    QTest::addColumn<QString>("answer");  // to Set: "takes", "ignores" or "fails"
    QTest::addColumn<QString>("message"); // empty: taken
    QTest::addColumn<bool>("asked");      // whether Set reached the player

    const QString refusal = QStringLiteral("Fake Player does not play at 1.5×.");
    QTest::newRow("outside its range") << 1.0 << "takes" << refusal << false;
    QTest::newRow("in range, ignored") << 2.0 << "ignores" << refusal << true;
    QTest::newRow("no range, ignored") << 0.0 << "ignores" << refusal << true;
    QTest::newRow("error answer") << 2.0 << "fails"
                                  << QStringLiteral(
                                         "Fake Player does not play at 1.5×. (Rate is fixed)")
                                  << true;
    QTest::newRow("no range, taken") << 0.0 << "takes" << QString() << true;
    QTest::newRow("in range, taken") << 2.0 << "takes" << QString() << true;
}

// A player that refuses a rate says so, whether its range excludes it, it ignores the Set, or
// answers it with an error; a rate it takes is reported by nothing.
void MprisPlayerTest::refusedRatesAreReported()
{
    QFETCH(double, maximum);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, asked);

    FakeMprisPlayer fake(daemon_->connect(QStringLiteral("fake-rate")),
                         QStringLiteral("org.mpris.MediaPlayer2.fake"));
    QVERIFY(fake.isRegistered());
    QVariantMap player{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                       {QStringLiteral("Position"), qlonglong(1'000'000)},
                       {QStringLiteral("Rate"), 1.0},
                       {QStringLiteral("CanControl"), true}};
    if (maximum > 0) {
        player.insert(QStringLiteral("MinimumRate"), 1.0);
        player.insert(QStringLiteral("MaximumRate"), maximum);
    }
    fake.setPlayer(player);
    fake.setTakesSet(answer == QLatin1String("takes"));
    if (answer == QLatin1String("fails"))
        fake.setFailing(QStringLiteral("Set"), QStringLiteral("Rate is fixed"));
    MprisPlayer source(bus_, QStringLiteral("org.mpris.MediaPlayer2.fake"));
    QTRY_VERIFY(source.isAvailable());
    QSignalSpy failed(&source, &MediaSource::commandFailed);
    source.setRate(1.5);
    if (message.isEmpty()) {
        QTRY_COMPARE(source.rate(), 1.5);
        // Past the read back and its retry: still nothing to say.
        QTest::qWait(MprisPlayer::rateCheckRetryMs + 200);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    } else {
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), message);
        QCOMPARE(source.rate(), 1.0);
    }
    QCOMPARE(fake.calls().contains(QStringLiteral("Set")), asked);
}

void MprisPlayerTest::followsTrackChange()
{
    QVERIFY(followMpv({tone_, second_}));
    const QString first = source_->trackKey();
    source_->seek(12.0);
    QTRY_VERIFY(ours() > 11.0);
    QVERIFY(callPlayer(bus_, MprisTestPlayer::service, QStringLiteral("Next")));
    QTRY_VERIFY(source_->trackKey().endsWith(QStringLiteral("second.wav")));
    QVERIFY(source_->trackKey() != first);
    // The position belongs to the new track: near its start, not where the old one was.
    QTRY_VERIFY(source_->position() && ours() < 5.0);
    QVERIFY(settled());
}

void MprisPlayerTest::playerQuitsAndReturns()
{
    QVERIFY(followMpv());
    QSignalSpy availability(source_.get(), &MediaSource::availabilityChanged);
    QSignalSpy failed(source_.get(), &MediaSource::commandFailed);
    mpv_->quit();
    QTRY_VERIFY(!source_->isAvailable());
    QCOMPARE(availability.size(), 1);
    QCOMPARE(availability.at(0).at(0).toBool(), false);
    // Gone, it gives no stale position, and commands say why they do nothing.
    QCOMPARE(source_->position(), std::nullopt);
    source_->togglePlaying();
    QCOMPARE(failed.size(), 1);

    mpv_ = std::make_unique<MprisTestPlayer>(QStringList{second_});
    QTRY_VERIFY_WITH_TIMEOUT(source_->isAvailable() && source_->position(), 10000);
    QCOMPARE(availability.size(), 2);
    QTRY_VERIFY(source_->trackKey().endsWith(QStringLiteral("second.wav")));
    QVERIFY(settled());
}

void MprisPlayerTest::listsPlayers()
{
    QVERIFY(followMpv());
    FakeMprisPlayer fake(daemon_->connect(QStringLiteral("fake-list")),
                         QStringLiteral("org.mpris.MediaPlayer2.fake.instance7"));
    QVERIFY(fake.isRegistered());
    fake.setPlayer({{QStringLiteral("Metadata"),
                     QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Talk")}}}});
    MprisDirectory directory(bus_);
    QSignalSpy listed(&directory, &MprisDirectory::listed);
    directory.refresh();
    QVERIFY(listed.wait(5000));
    const auto players = listed.at(0).at(0).value<QList<MprisPlayerInfo>>();
    QCOMPARE(players.size(), 2);
    QCOMPARE(players.at(0),
             (MprisPlayerInfo{QStringLiteral("org.mpris.MediaPlayer2.fake.instance7"),
                              QStringLiteral("Fake Player"), QStringLiteral("Talk")}));
    QCOMPARE(players.at(1).service, MprisTestPlayer::service);
    QCOMPARE(players.at(1).identity, QStringLiteral("mpv"));
    QVERIFY(!players.at(1).title.isEmpty());
}

void MprisPlayerTest::badValuesAreTamed()
{
    FakeMprisPlayer fake(daemon_->connect(QStringLiteral("fake-bad")),
                         QStringLiteral("org.mpris.MediaPlayer2.bad"));
    QVERIFY(fake.isRegistered());
    fake.setPlayer({{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")},
                    {QStringLiteral("Position"), qlonglong(-4'000'000)},
                    {QStringLiteral("Rate"), std::numeric_limits<double>::quiet_NaN()},
                    {QStringLiteral("CanSeek"), true},
                    {QStringLiteral("CanControl"), true},
                    {QStringLiteral("Metadata"),
                     QVariantMap{{QStringLiteral("mpris:length"), qlonglong(60'000'000)},
                                 {QStringLiteral("mpris:trackid"),
                                  QVariant::fromValue(QDBusObjectPath("/track/1"))}}}});
    MprisPlayer source(bus_, QStringLiteral("org.mpris.MediaPlayer2.bad"));
    QTRY_VERIFY(source.isAvailable());
    QCOMPARE(source.name(), QStringLiteral("Fake Player"));
    QCOMPARE(source.position(), std::optional<double>(0.0));
    QCOMPARE(source.rate(), 1.0);

    // Past the end is the end; a rate of infinity is no rate.
    fake.setPlayer({{QStringLiteral("Position"), qlonglong(90'000'000)}});
    fake.announce({{QStringLiteral("Rate"), std::numeric_limits<double>::infinity()},
                   {QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}});
    QTRY_VERIFY(source.isPlaying());
    QCOMPARE(source.rate(), 1.0);
    QTRY_COMPARE(source.position(), std::optional<double>(60.0));
    // A position that is not a number of microseconds is no position.
    fake.setPlayer({{QStringLiteral("Position"), QStringLiteral("soon")}});
    fake.announce({{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}});
    QTRY_COMPARE(source.position(), std::nullopt);

    // Seeking past the end asks for the end of the track.
    source.seek(1e12);
    QTRY_VERIFY(fake.calls().contains(QStringLiteral("SetPosition")));
}

void MprisPlayerTest::silentPlayerTimesOut()
{
    FakeMprisPlayer fake(daemon_->connect(QStringLiteral("fake-silent")),
                         QStringLiteral("org.mpris.MediaPlayer2.silent"));
    QVERIFY(fake.isRegistered());
    fake.setSilent(true);
    MprisPlayer source(bus_, QStringLiteral("org.mpris.MediaPlayer2.silent"));
    source.setCallTimeout(300);
    // Nothing it never said is taken for an answer: it stays unavailable, without a position.
    QTest::qWait(600);
    QVERIFY(!source.isAvailable());
    QCOMPARE(source.position(), std::nullopt);

    MprisDirectory directory(bus_);
    directory.setCallTimeout(300);
    QSignalSpy listed(&directory, &MprisDirectory::listed);
    directory.refresh();
    QVERIFY(listed.wait(5000));
    const auto players = listed.at(0).at(0).value<QList<MprisPlayerInfo>>();
    QCOMPARE(players.size(), 1);
    QCOMPARE(players.at(0).identity, QStringLiteral("silent"));

    // Once it answered, a command it leaves unanswered is reported, not waited on.
    fake.setSilent(false);
    fake.setPlayer({{QStringLiteral("CanControl"), true}});
    MprisPlayer answered(bus_, QStringLiteral("org.mpris.MediaPlayer2.silent"));
    answered.setCallTimeout(300);
    QTRY_VERIFY(answered.isAvailable());
    fake.setSilent(true);
    QSignalSpy failed(&answered, &MediaSource::commandFailed);
    answered.togglePlaying();
    QVERIFY(failed.wait(3000));
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Fake Player did not answer."));
}

void MprisPlayerTest::noBusIsExplained()
{
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1").arg(dir_.filePath(QStringLiteral("no-bus"))),
        QStringLiteral("none"));
    QVERIFY(!MprisDirectory::unavailableReason(none).isEmpty());
    QVERIFY(MprisDirectory::unavailableReason(bus_).isEmpty());
    MprisDirectory directory(none);
    QSignalSpy listed(&directory, &MprisDirectory::listed);
    directory.refresh();
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed.at(0).at(0).value<QList<MprisPlayerInfo>>().isEmpty());
    MprisPlayer source(none, MprisTestPlayer::service);
    QTest::qWait(50);
    QVERIFY(!source.isAvailable());
}

// openTrack(): an address of a scheme the player lists (a file always) is opened, and once the
// player plays it the position is set in it; what is no address, or of a scheme it does not
// list, is refused with the reason; a track that never comes is given up, with a message.
void MprisPlayerTest::opensAnotherTrackThenSeeksInIt()
{
    FakeMprisPlayer fake(daemon_->connect(QStringLiteral("fake-open")),
                         QStringLiteral("org.mpris.MediaPlayer2.opener"));
    QVERIFY(fake.isRegistered());
    fake.setRoot({{QStringLiteral("Identity"), QStringLiteral("Opener")},
                  {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("https")}}});
    const auto track = [](const char *url, const char *id) {
        return QVariantMap{{QStringLiteral("xesam:url"), QString::fromLatin1(url)},
                           {QStringLiteral("mpris:trackid"),
                            QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(id)))}};
    };
    fake.setPlayer({{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                    {QStringLiteral("Position"), qlonglong(0)},
                    {QStringLiteral("CanSeek"), true},
                    {QStringLiteral("CanControl"), true},
                    {QStringLiteral("Metadata"), track("https://a.example/one.ogg", "/track/1")}});
    MprisPlayer source(bus_, QStringLiteral("org.mpris.MediaPlayer2.opener"));
    source.setOpenTimeout(300);
    QTRY_VERIFY(source.isAvailable() && source.name() == QLatin1String("Opener"));

    const struct {
        const char *key;
        const char *why;
    } refused[] = {
        {"/track/7", "Opener cannot open \u201c/track/7\u201d: it is no address."},
        {"ftp://a.example/two.ogg",
         "Opener cannot open \u201cftp://a.example/two.ogg\u201d: it opens no ftp addresses."},
    };
    for (const auto &c : refused) {
        QString why;
        QVERIFY(!source.openTrack(QString::fromLatin1(c.key), 5, why));
        QCOMPARE(why, QString::fromUtf8(c.why));
    }

    QSignalSpy failed(&source, &MediaSource::commandFailed);
    QString why;
    QVERIFY(source.openTrack(QStringLiteral("file:///never/played.ogg"), 5, why));
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Opener did not open \u201cfile:///never/played.ogg\u201d."));

    QVERIFY(source.openTrack(QStringLiteral("https://a.example/two.ogg"), 42, why));
    QTRY_VERIFY(fake.calls().contains(QStringLiteral("OpenUri")));
    QVERIFY(!fake.calls().contains(QStringLiteral("SetPosition")));
    fake.announce({{QStringLiteral("Metadata"), track("https://a.example/two.ogg", "/track/2")}});
    QTRY_VERIFY(fake.calls().contains(QStringLiteral("SetPosition")));
    QTRY_VERIFY(fake.calls().contains(QStringLiteral("Play")));
    QCOMPARE(source.trackKey(), QStringLiteral("https://a.example/two.ogg"));
    QTest::qWait(400);
    QCOMPARE(failed.size(), 1); // the track came: nothing given up
}

QTEST_GUILESS_MAIN(MprisPlayerTest)
#include "MprisPlayerTest.moc"
