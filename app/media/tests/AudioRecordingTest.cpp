// Recording and playing real sound through a private PulseAudio server: the file keeps pace with
// the wall clock, pauses leave their time out, playback starts where it is asked to, and a killed
// recording still plays.
#include "AudioRecorder.h"
#include "FileLength.h"
#include "FileLimits.h"
#include "OpusFileEncoder.h"
#include "PulseAudioServer.h"
#include "RecordingPlayer.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <dlfcn.h>
#include <pulse/stream.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace tavrinol;
using testing::oggOpusLength;

namespace {

// Waits until \a recorder holds at least \a seconds of sound.
bool recordUntil(AudioRecorder &recorder, double seconds)
{
    // qWait() runs the event loop, which delivers the recorder's input. A recorder that fails ends
    // the wait early, and its count falls back to 0 with the encoder gone, so the result is false.
    QElapsedTimer timer;
    timer.start();
    while (recorder.recordedSeconds() < seconds && timer.elapsed() < 20000 &&
           recorder.isRecording())
        QTest::qWait(10);
    return recorder.recordedSeconds() >= seconds;
}

// Sound the server holds for a record stream that nobody reads, in bytes; 0 leaves the server's
// own (4 MiB, 43.7 s of the recording's format, measured). A busy thread that reads its input
// loses what exceeds this, so a small queue shows in seconds what a long freeze shows anyway.
std::atomic<std::uint32_t> recordQueueBytes{0};

// The tone is muted or unmuted; returns the instant it happened (between asking and the answer).
Instant switchTone(bool mute)
{
    const Instant before = std::chrono::system_clock::now();
    if (!testing::PulseAudioServer::control({"set-sink-mute", "tone", mute ? "1" : "0"}))
        return Instant{};
    const Instant after = std::chrono::system_clock::now();
    return before + (after - before) / 2;
}

// Where the tone stops and starts in the Ogg Opus file at \a path, in seconds of the file: the
// edges of every quiet stretch of 0.2 s or more (a new input may begin with a few milliseconds
// of nothing). Empty when the file cannot be decoded.
std::vector<double> toneSwitchesIn(const QString &path)
{
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(path));
    std::vector<std::int16_t> samples;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &decoder, [&] {
        const QAudioBuffer buffer = decoder.read();
        const auto *data = buffer.constData<std::int16_t>();
        samples.insert(samples.end(), data, data + buffer.sampleCount());
    });
    QSignalSpy finished(&decoder, &QAudioDecoder::finished);
    decoder.start();
    if (!finished.wait(10000))
        return {};
    // In 2 ms steps: loud or not.
    const auto loudAt = [&](std::size_t step) {
        int peak = 0;
        for (std::size_t i = step * 96; i < std::min(samples.size(), step * 96 + 96); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        return peak > 1000;
    };
    std::vector<double> heard;
    std::size_t quietFrom = 0;
    bool quiet = false;
    const std::size_t steps = samples.size() / 96;
    for (std::size_t step = 0; step <= steps; ++step) {
        const bool loud = step == steps || loudAt(step);
        if (!loud && !quiet) {
            quiet = true;
            quietFrom = step;
        } else if (loud && quiet) {
            quiet = false;
            if (step - quietFrom >= 100 && quietFrom > 0 && step < steps) {
                heard.push_back(static_cast<double>(quietFrom) * 0.002);
                heard.push_back(static_cast<double>(step) * 0.002);
            }
        }
    }
    return heard;
}

// What the "ears" input (the speaker's monitor) hears: every sample, and when each buffer came.
class Ears : public QObject {
public:
    Ears()
    {
        QAudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        source_ = std::make_unique<QAudioSource>(AudioRecorder::chosenInput("ears"), format);
        source_->setBufferSize(format.bytesForDuration(20'000));
        clock_.start();
        input_ = source_->start();
        if (input_)
            connect(input_, &QIODevice::readyRead, this, &Ears::read);
    }
    ~Ears() override { source_->stop(); }
    bool isListening() const { return input_ != nullptr; }
    /// Milliseconds on the clock at which the first sample louder than a whisper was taken,
    /// heard at or after \a fromMs; -1 when none.
    double firstSoundAfter(double fromMs) const
    {
        for (std::size_t i = 0; i < samples_.size(); ++i)
            if (timeOf(i) >= fromMs && std::abs(samples_[i]) > 3000)
                return timeOf(i);
        return -1;
    }
    double nowMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

private:
    void read()
    {
        const QByteArray bytes = input_->readAll();
        const auto *data = reinterpret_cast<const std::int16_t *>(bytes.constData());
        samples_.insert(samples_.end(), data, data + bytes.size() / 2);
        arrivals_.push_back({samples_.size(), nowMs()});
    }
    // A sample's time: its buffer's arrival less the samples after it in that buffer.
    double timeOf(std::size_t index) const
    {
        for (const auto &[end, at] : arrivals_)
            if (index < end)
                return at - static_cast<double>(end - index) / 48.0;
        return 0;
    }

    std::unique_ptr<QAudioSource> source_;
    QIODevice *input_ = nullptr;
    QElapsedTimer clock_;
    std::vector<std::int16_t> samples_;
    std::vector<std::pair<std::size_t, double>> arrivals_;
};

// Samples the file at \a path decodes to, as a player reads it; nothing when decoding failed.
std::optional<std::int64_t> decodedSamples(const QString &path)
{
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(path));
    std::int64_t samples = 0;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &decoder,
                     [&] { samples += decoder.read().sampleCount(); });
    QSignalSpy finished(&decoder, &QAudioDecoder::finished);
    QSignalSpy errors(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error));
    decoder.start();
    QElapsedTimer timer;
    timer.start();
    while (finished.isEmpty() && errors.isEmpty() && timer.elapsed() < 10000)
        QTest::qWait(10);
    if (!errors.isEmpty() || finished.isEmpty())
        return std::nullopt;
    return samples;
}

} // namespace

class AudioRecordingTest : public QObject {
    Q_OBJECT

private slots:
    // Recorders leave their sound sources to the event loop to delete.
    void cleanup() { QTest::qWait(0); }

    // First: it checks the first play of the process.
    void playbackIsHeardWhereItIsAsked();
    void recordingKeepsPaceWithTheClock();
    void pausedTimeIsLeftOut();
    void stampsLieWhereTheirSoundIs();
    void lostSoundStartsASegment();
    void busyWindowLosesNoSound();
    void recordingAgainContinuesTheFile();
    void existingFileIsNeverReplaced();
    void recordsFromTheServersDefaultInput();
    void inputThatGoesAwayPausesTheRecording();
    void playsFromTheAskedPosition();
    void playFromPauseMovesOn();
    void killedRecordingStillPlays();
    void fileThatCannotGrowEndsTheRecording_data();
    void fileThatCannotGrowEndsTheRecording();
    void missingServerIsReported();

private:
    // Shared by all the tests, so each recording needs a file name of its own: the recorder
    // refuses a path that exists.
    QTemporaryDir dir_;
};

void AudioRecordingTest::playbackIsHeardWhereItIsAsked()
{
    // Silence, a loud tone from 3 s to 5 s, silence again.
    const QString path = dir_.filePath("tone.opus");
    {
        QString error;
        auto encoder = OpusFileEncoder::create(path, &error);
        QVERIFY2(encoder, qPrintable(error));
        std::vector<std::int16_t> samples(6 * 48000);
        for (std::size_t i = 3 * 48000; i < 5 * 48000; ++i)
            samples[i] = static_cast<std::int16_t>(
                16000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000.0));
        QVERIFY(encoder->write(samples.data(), static_cast<std::int64_t>(samples.size())));
        QVERIFY(encoder->finish());
    }
    Ears ears;
    QVERIFY(ears.isListening());
    RecordingPlayer player;
    player.setFile(path); // as when a note with a recording opens
    QTRY_VERIFY_WITH_TIMEOUT(player.isReady(), 10000);

    // The first play of the process: the tone comes 0.5 s of file after the asked position,
    // plus the way through the sound server.
    const double asked = ears.nowMs();
    player.playFrom(2.5);
    QTRY_VERIFY_WITH_TIMEOUT(ears.firstSoundAfter(asked) >= 0, 8000);
    const double onset = ears.firstSoundAfter(asked) - asked;
    qInfo("first play: the tone came %.0f ms after Play (500 ms of file ahead of it)", onset);

    // Asked again while the tone plays: none of the old position is played after the new play
    // (what was played before it is still on its way for as long as the way takes).
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 3.6, 5000);
    const double way = onset - 500;
    const double again = ears.nowMs();
    player.playFrom(1.0);
    QTest::qWait(1500);
    const double heard = ears.firstSoundAfter(again + way + 60);
    QVERIFY2(
        heard < 0 || heard - again > 1500,
        qPrintable(
            QString("the old position was heard %1 ms after the new play").arg(heard - again)));
    QTRY_VERIFY_WITH_TIMEOUT(ears.firstSoundAfter(again + 1500) >= 0, 5000);
    const double second = ears.firstSoundAfter(again + 1500) - again;
    qInfo("second play: the tone came %.0f ms after Play (2000 ms of file ahead of it)", second);
    // The way through the server takes the same time both times: the first play starts where it
    // says as exactly as a later one.
    QVERIFY2(second >= 2000, qPrintable(QString::number(second)));
    QVERIFY2(
        std::abs((onset - 500) - (second - 2000)) <= 100,
        qPrintable(
            QString("first play %1 ms late, second %2 ms").arg(onset - 500).arg(second - 2000)));
    player.stop();
}

void AudioRecordingTest::recordingKeepsPaceWithTheClock()
{
    const QString path = dir_.filePath("pace.opus");
    AudioRecorder recorder;
    QSignalSpy levels(&recorder, &AudioRecorder::levelChanged);
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    QVERIFY(recordUntil(recorder, 1.5));
    // Taken together with the sample count, with no event loop run between them, so both describe
    // the same moment.
    const Instant stamp = std::chrono::system_clock::now();
    const double stampRecorded = recorder.recordedSeconds();
    QVERIFY(recordUntil(recorder, 3.0));
    const Instant end = std::chrono::system_clock::now();
    QVERIFY(recorder.stop());

    // The segments outlast stop(). A single one also shows that the samples never fell more than
    // the allowed 0.5 s behind the clock.
    QCOMPARE(recorder.segments().size(), 1u);
    RecordingTimeline timeline{u"pace.opus", recorder.segments()};
    // Read only after stop(), which drains the encoder's last samples into the file.
    const auto length = oggOpusLength(path);
    QVERIFY(length);
    // The instant the recording stopped is the end of the file, and a stamp taken on the way is
    // where its sound lies, as the samples counted it.
    QVERIFY2(std::abs(*timeline.position(end) - *length) <= 0.1,
             qPrintable(QString("end maps to %1 s, file holds %2 s")
                            .arg(*timeline.position(end))
                            .arg(*length)));
    // Wider than the tolerance for the end: sound waiting in the input at the stamp is not yet
    // counted, whereas stop() reads it before closing.
    QVERIFY2(std::abs(*timeline.position(stamp) - stampRecorded) <= 0.15,
             qPrintable(QString("stamp maps to %1 s, %2 s recorded then")
                            .arg(*timeline.position(stamp))
                            .arg(stampRecorded)));

    // The sine wave was heard, not silence.
    QVERIFY(!levels.isEmpty());
    double loudest = 0;
    for (const QList<QVariant> &level : levels)
        loudest = std::max(loudest, level[0].toDouble());
    // Levels are peaks divided by 32768, so 0.05 asks for a sample of about 1638.
    QVERIFY2(loudest > 0.05, qPrintable(QString::number(loudest)));
}

void AudioRecordingTest::pausedTimeIsLeftOut()
{
    const QString path = dir_.filePath("paused.opus");
    AudioRecorder recorder;
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    QVERIFY(recordUntil(recorder, 1.0));
    recorder.pause();
    QVERIFY(recorder.isPaused());
    QTest::qWait(1000);
    recorder.resume();
    QVERIFY(recordUntil(recorder, 2.0));
    const Instant end = std::chrono::system_clock::now();
    QVERIFY(recorder.stop());

    QCOMPARE(recorder.segments().size(), 2u);
    const RecordingTimeline timeline{u"paused.opus", recorder.segments()};
    // The second segment begins at the count reached when its first buffer arrives, so about 1.0
    // although two seconds have passed on the clock.
    const double resumedAt = timeline.segments[1].offset;
    QVERIFY2(std::abs(resumedAt - 1.0) <= 0.15, qPrintable(QString::number(resumedAt)));
    // Wall time between the segment starts, less the sound recorded between them: about 2.0 - 1.0
    // = 1.0 s of pause.
    const double pause =
        std::chrono::duration<double>(timeline.segments[1].start - timeline.segments[0].start)
            .count() -
        resumedAt;
    // Only a lower bound, since the input may take a while to deliver sound after resume().
    QVERIFY2(pause >= 0.9, qPrintable(QString::number(pause)));
    const auto length = oggOpusLength(path);
    QVERIFY(length);
    QVERIFY2(std::abs(*timeline.position(end) - *length) <= 0.1,
             qPrintable(QString("%1 vs %2").arg(*timeline.position(end)).arg(*length)));
}

void AudioRecordingTest::stampsLieWhereTheirSoundIs()
{
    // The tone is muted and unmuted at logged instants; where it stops and starts in the file
    // is where those instants must map.
    std::vector<Instant> switches;
    const auto toggleTone = [&](bool mute) { switches.push_back(switchTone(mute)); };
    const QString path = dir_.filePath("switched.opus");
    AudioRecorder recorder;
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    QVERIFY(recordUntil(recorder, 1.0));
    toggleTone(true);
    QTest::qWait(400);
    toggleTone(false);
    QTest::qWait(400);
    recorder.pause();
    QTest::qWait(300);
    QVERIFY(recorder.resume());
    QTest::qWait(600);
    toggleTone(true);
    QTest::qWait(400);
    toggleTone(false);
    QTest::qWait(400);
    QVERIFY(recorder.stop());
    const RecordingTimeline timeline{u"switched.opus", recorder.segments()};

    const std::vector<double> heard = toneSwitchesIn(path);
    QCOMPARE(heard.size(), switches.size());
    QString figures;
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const double error = heard[i] - *timeline.position(switches[i]);
        figures += QString(" %1").arg(error * 1000, 0, 'f', 0);
        QVERIFY2(std::abs(error) <= 0.02,
                 qPrintable(QString("switch %1: %2 ms").arg(i).arg(error * 1000)));
    }
    qInfo("sound later in the file than its stamp by (ms):%s", qPrintable(figures));
}

void AudioRecordingTest::lostSoundStartsASegment()
{
    // Sound that never reached the file (the clock ran two seconds on while nothing arrived) would
    // put every later stamp two seconds too late: the recording starts a segment instead.
    // Read on the recorder's input thread.
    std::atomic<long long> skipped{0};
    AudioRecorder recorder(
        [&] { return std::chrono::system_clock::now() + std::chrono::milliseconds(skipped); });
    QVERIFY2(recorder.start(dir_.filePath("gap.opus")), qPrintable(recorder.errorString()));
    QVERIFY(recordUntil(recorder, 1.0));
    QCOMPARE(recorder.segments().size(), 1u);
    skipped = 2000;
    const double before = recorder.recordedSeconds();
    QVERIFY(recordUntil(recorder, before + 0.5));
    QVERIFY(recorder.stop());
    QCOMPARE(recorder.segments().size(), 2u);
    const RecordingSegment &gap = recorder.segments()[1];
    QVERIFY2(gap.offset >= before && gap.offset <= before + 0.3,
             qPrintable(QString::number(gap.offset)));
    const double jump =
        std::chrono::duration<double>(gap.start - recorder.segments()[0].start).count() -
        gap.offset;
    QVERIFY2(std::abs(jump - 2.0) <= 0.1, qPrintable(QString::number(jump)));
}

void AudioRecordingTest::recordingAgainContinuesTheFile()
{
    const QString path = dir_.filePath("continued.opus");
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
        QVERIFY(recordUntil(recorder, 1.5));
        QVERIFY(recorder.stop());
    }
    const double first = *oggOpusLength(path);
    // A crash may have cut the last page short: the stretch after it must still play.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("OggS\0\2 a page cut short");
    }
    AudioRecorder recorder;
    QVERIFY2(recorder.start(path, AudioRecorder::Mode::append), qPrintable(recorder.errorString()));
    // The new stretch begins after the encoder's few milliseconds of warm-up.
    QVERIFY2(recorder.recordedSeconds() >= first && recorder.recordedSeconds() < first + 0.01,
             qPrintable(QString::number(recorder.recordedSeconds())));
    QVERIFY(recordUntil(recorder, first + 1.5));
    QVERIFY(recorder.stop());
    QCOMPARE(recorder.segments().size(), 1u);
    QVERIFY(recorder.segments()[0].offset >= first && recorder.segments()[0].offset < first + 0.05);
    const double length = *oggOpusLength(path);
    QVERIFY2(length >= first + 1.5 && length < first + 1.9,
             qPrintable(QString("%1 after %2").arg(length).arg(first)));

    // A player sees one file of both stretches and plays into the second.
    RecordingPlayer player;
    QSignalSpy failures(&player, &RecordingPlayer::failed);
    player.setFile(path);
    player.playFrom(first + 0.5);
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() > first + 0.7, 10000);
    QVERIFY2(player.position() < first + 1.4, qPrintable(QString::number(player.position())));
    QVERIFY2(std::abs(player.duration() - length) < 0.1,
             qPrintable(QString::number(player.duration())));
    QVERIFY(failures.isEmpty());
    player.stop();

    // Not an Ogg Opus file: nothing is appended to it.
    const QString other = dir_.filePath("notes.txt");
    QFile text(other);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not sound");
    text.close();
    QVERIFY(!recorder.start(other, AudioRecorder::Mode::append));
    QVERIFY2(recorder.errorString().contains("notes.txt"), qPrintable(recorder.errorString()));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(), QByteArray("not sound"));
}

void AudioRecordingTest::recordsFromTheServersDefaultInput()
{
    using testing::PulseAudioServer;
    const auto setDefault = [](const char *name) {
        return PulseAudioServer::control({"set-default-source", name}).has_value();
    };
    // Qt lists both and marks neither as default; the server's choice is the second.
    QVERIFY(setDefault("headset"));
    QCOMPARE(AudioRecorder::chosenInput().id(), QByteArray("headset"));
    AudioRecorder recorder;
    QVERIFY2(recorder.start(dir_.filePath("default.opus")), qPrintable(recorder.errorString()));
    QCOMPARE(recorder.input().id(), QByteArray("headset"));
    QVERIFY(recordUntil(recorder, 0.5));
    QVERIFY(recorder.stop());

    // The default followed when it changes; a chosen input wins over it; a chosen input that is
    // gone leaves the default.
    QVERIFY(setDefault("microphone"));
    QCOMPARE(AudioRecorder::chosenInput().id(), QByteArray("microphone"));
    QCOMPARE(AudioRecorder::chosenInput("headset").id(), QByteArray("headset"));
    QCOMPARE(AudioRecorder::chosenInput("unplugged").id(), QByteArray("microphone"));
}

void AudioRecordingTest::inputThatGoesAwayPausesTheRecording()
{
    using testing::PulseAudioServer;
    const auto load = [] {
        return PulseAudioServer::control(
            {"load-module", "module-remap-source", "source_name=wobbly", "master=tone.monitor"});
    };
    std::optional<QString> module = load();
    QVERIFY(module);
    QTRY_VERIFY(!AudioRecorder::chosenInput("wobbly").isNull() &&
                AudioRecorder::chosenInput("wobbly").id() == "wobbly");
    AudioRecorder recorder;
    QSignalSpy interruptions(&recorder, &AudioRecorder::interrupted);
    QVERIFY2(recorder.start(dir_.filePath("wobbly.opus"), AudioRecorder::Mode::newFile, "wobbly"),
             qPrintable(recorder.errorString()));
    QVERIFY(recordUntil(recorder, 1.0));

    // Unplugged: the server would move the stream to the microphone without a word.
    QVERIFY(PulseAudioServer::control({"unload-module", *module}));
    QTRY_COMPARE_WITH_TIMEOUT(interruptions.size(), 1, 3000);
    QVERIFY(recorder.isPaused() && recorder.isInterrupted());
    QCOMPARE(interruptions[0][0].toString(),
             QStringLiteral("The microphone “%1” went away; recording paused.")
                 .arg(recorder.input().description()));
    const double atLoss = recorder.recordedSeconds();
    QTest::qWait(500);
    QCOMPARE(recorder.recordedSeconds(), atLoss); // nothing from another input meanwhile

    // Plugged in again: recording goes on by itself, in a new segment.
    module = load();
    QVERIFY(module);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.isPaused(), 5000);
    QVERIFY(recordUntil(recorder, atLoss + 0.5));
    QCOMPARE(recorder.input().id(), QByteArray("wobbly"));
    QVERIFY(recorder.stop());
    QCOMPARE(recorder.segments().size(), 2u);
    QVERIFY(PulseAudioServer::control({"unload-module", *module}));
}

void AudioRecordingTest::busyWindowLosesNoSound()
{
    // The server keeps one second for the recorder's input while nobody reads it; the window's
    // thread then does nothing but switch the tone for four seconds. An input read by the
    // window's thread would lose three seconds of sound here (measured: 3.02 s), and with the
    // server's own 43.7 s the same after a freeze of 47 s.
    const QString path = dir_.filePath("busy.opus");
    recordQueueBytes = 48000 * 2;
    AudioRecorder recorder;
    const bool started = recorder.start(path);
    recordQueueBytes = 0;
    QVERIFY2(started, qPrintable(recorder.errorString()));
    QVERIFY(recordUntil(recorder, 1.0));
    const Instant first = recorder.segments().front().start;
    std::vector<Instant> switches;
    const auto freeze = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    freeze(1000);
    switches.push_back(switchTone(true));
    freeze(1000);
    switches.push_back(switchTone(false));
    freeze(2000);
    // Back in the event loop: once more, to see that the file goes on where it should.
    QTest::qWait(500);
    switches.push_back(switchTone(true));
    QTest::qWait(400);
    switches.push_back(switchTone(false));
    QTest::qWait(400);
    const Instant end = std::chrono::system_clock::now();
    QVERIFY(recorder.stop());

    // Every moment of the wall clock is in the file, in the one segment it began with.
    const double wall = std::chrono::duration<double>(end - first).count();
    const double length = *oggOpusLength(path);
    qInfo("busy window: %.3f s on the wall clock, %.3f s in the file", wall, length);
    QVERIFY2(std::abs(wall - length) <= 0.1,
             qPrintable(QString("the file holds %1 s of %2 s").arg(length).arg(wall)));
    QCOMPARE(recorder.segments().size(), 1u);
    const RecordingTimeline timeline{u"busy.opus", recorder.segments()};
    const std::vector<double> heard = toneSwitchesIn(path);
    QCOMPARE(heard.size(), switches.size());
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const double error = heard[i] - *timeline.position(switches[i]);
        QVERIFY2(std::abs(error) <= 0.02,
                 qPrintable(QString("switch %1: %2 ms").arg(i).arg(error * 1000)));
    }
}

void AudioRecordingTest::existingFileIsNeverReplaced()
{
    const QString path = dir_.filePath("taken.opus");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    AudioRecorder recorder;
    QVERIFY(!recorder.start(path));
    // The name in the message shows that the file was the reason: a missing input is reported
    // without it.
    QVERIFY2(recorder.errorString().contains("taken.opus"), qPrintable(recorder.errorString()));
    QVERIFY(!recorder.isRecording());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A start() that fails on the sound input removes its file, but a refused path returns before
    // that step and must be left as it was.
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void AudioRecordingTest::playsFromTheAskedPosition()
{
    const QString path = dir_.filePath("play.opus");
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
        QVERIFY(recordUntil(recorder, 4.0));
        QVERIFY(recorder.stop());
    }
    RecordingPlayer player;
    // Both spies are connected before the file is set, so that no early report is missed.
    QSignalSpy failures(&player, &RecordingPlayer::failed);
    QSignalSpy positions(&player, &RecordingPlayer::positionChanged);
    player.setFile(path);
    // Asked for straight after loading, when the file may not be seekable yet, so this exercises
    // the held seek.
    player.playFrom(2.0);
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() > 2.2, 10000);
    QVERIFY(failures.isEmpty());
    // It jumped there: no position between the start and the asked one after the first report.
    bool seekSeen = false;
    for (const QList<QVariant> &reported : positions) {
        const double position = reported[0].toDouble();
        // The 0.05 s below the asked position allows for a seek that lands slightly early. Reports
        // near 0 are accepted until the jump has been seen.
        if (position >= 1.95)
            seekSeen = true;
        else
            QVERIFY2(!seekSeen, qPrintable(QString("went back to %1").arg(position)));
    }
    // Well short of the 4 s end, so the next jump is made while the file still plays.
    QVERIFY(player.position() < 3.5);
    QVERIFY2(std::abs(player.duration() - *oggOpusLength(path)) < 0.1,
             qPrintable(QString::number(player.duration())));

    // A second jump while it plays, backwards.
    player.playFrom(0.5);
    // The position was above 2.2 before, so playing on could not bring it under 1.5.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() < 1.5 && player.position() >= 0.5, 5000);
    player.togglePlaying();
    QTRY_VERIFY(!player.isPlaying());
}

void AudioRecordingTest::playFromPauseMovesOn()
{
    // Play from Here on a paused player, again and again, in a file the recorder wrote: the
    // pipeline could stand still for good a tenth to half a second after the asked position
    // while it said it played (in three processes of seven; once it happened, most later plays
    // from pause stood still too).
    const QString path = dir_.filePath("pauses.opus");
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
        QVERIFY(recordUntil(recorder, 9.0));
        QVERIFY(recorder.stop());
    }
    RecordingPlayer player;
    player.setFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(player.isReady(), 10000);
    struct Round {
        double from;
        int playedMs;
        int pausedMs;
        double again;
    };
    const Round rounds[] = {{4.0, 300, 0, 1.0},   {2.0, 700, 50, 6.0},  {7.0, 400, 150, 3.5},
                            {1.5, 800, 300, 5.0}, {5.0, 350, 20, 2.5},  {3.0, 600, 100, 7.5},
                            {6.5, 450, 250, 0.5}, {0.5, 500, 400, 4.5}, {2.5, 750, 10, 8.0},
                            {8.0, 550, 200, 1.5}};
    for (const Round &round : rounds) {
        player.playFrom(round.from);
        QTest::qWait(round.playedMs);
        player.togglePlaying();
        QTRY_VERIFY(!player.isPlaying());
        QTest::qWait(round.pausedMs);
        player.playFrom(round.again);
        // A stuck pipeline stands still for good; one that was caught and loaded again is
        // there within the landing's two seconds and the check's three quarters of one.
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.position() > round.again + 0.5,
                                  qPrintable(QString("from %1 after a pause: stands at %2 s")
                                                 .arg(round.again)
                                                 .arg(player.position())),
                                  5000);
    }
    player.stop();
}

void AudioRecordingTest::killedRecordingStillPlays()
{
    const QString path = dir_.filePath("killed.opus");
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(RECORDING_CRASH_DRIVER), {path});
    QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(driver.canReadLine() || driver.state() != QProcess::Running, 20000);
    const QString reply = QString::fromUtf8(driver.readLine()).trimmed();
    QCOMPARE(reply, QStringLiteral("recording"));
    QTRY_VERIFY_WITH_TIMEOUT(driver.canReadLine() || driver.state() != QProcess::Running, 20000);
    const QString started = QString::fromUtf8(driver.readLine()).trimmed();
    QVERIFY2(started.startsWith("started "), qPrintable(started));
    const Instant start{std::chrono::milliseconds(started.section(' ', 1).toLongLong())};
    QTest::qWait(300);
    QSignalSpy finished(&driver, &QProcess::finished);
    driver.kill(); // SIGKILL: no drain, no close
    const double recorded =
        std::chrono::duration<double>(std::chrono::system_clock::now() - start).count();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(driver.exitStatus(), QProcess::CrashExit);

    // What the kill lost: the input's buffer and the encoder's, about a tenth of a second.
    const auto length = oggOpusLength(path);
    QVERIFY(length);
    qInfo("SIGKILL after %.3f s of sound lost %.0f ms", recorded, (recorded - *length) * 1000);
    QVERIFY2(*length >= recorded - 0.2 && *length <= recorded + 0.05,
             qPrintable(QString("%1 s kept of %2 s").arg(*length).arg(recorded)));

    RecordingPlayer player;
    QSignalSpy failures(&player, &RecordingPlayer::failed);
    player.setFile(path);
    player.playFrom(*length - 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > *length - 0.8, 10000);
    QVERIFY(failures.isEmpty());
}

void AudioRecordingTest::fileThatCannotGrowEndsTheRecording_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << true << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("file-size limit") << false << QString::fromLocal8Bit(std::strerror(EFBIG));
}

void AudioRecordingTest::fileThatCannotGrowEndsTheRecording()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);
    // Room for about two seconds of sound (some 4 KB a second) after the file's header.
    constexpr qint64 room = 8192;
    const QString folder = dir_.filePath(fullDisk ? "full" : "limited");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/cut.opus";
    double lastRecorded = 0;
    {
        const testing::SmallTmpfs disk(folder, fullDisk ? room : 0);
        if (fullDisk && !disk.mounted())
            QSKIP("this process may not mount a tmpfs");
        std::optional<testing::FileSizeLimit> limit;
        if (!fullDisk)
            limit.emplace(room);
        AudioRecorder recorder;
        QSignalSpy failures(&recorder, &AudioRecorder::failed);
        QObject::connect(&recorder, &AudioRecorder::recordedChanged, &recorder,
                         [&](double seconds) { lastRecorded = seconds; });
        QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!failures.isEmpty(), 15000);
        limit.reset();
        // Told once, with the reason, and the recording is over.
        QCOMPARE(failures.size(), 1);
        const QString message = failures.front().front().toString();
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recorder.errorString(), message);
        QVERIFY(recorder.stop());

        // What was recorded until then is in the file, which ends with a whole page: nothing
        // cut short that a player would stumble over or a later append would have to mend.
        const std::optional<OggOpusLength> length = OggOpusLength::of(path);
        QVERIFY(length);
        QCOMPARE(QFileInfo(path).size(), length->completeBytes);
        qInfo("%s: %.3f s kept of %.3f s recorded", QTest::currentDataTag(), length->seconds,
              lastRecorded);
        QVERIFY2(length->seconds >= 1.0 && length->seconds >= lastRecorded - 0.25,
                 qPrintable(QString("%1 s kept of %2 s").arg(length->seconds).arg(lastRecorded)));
        // It plays: a decoder reads it to its end without an error.
        const std::optional<std::int64_t> decoded = decodedSamples(path);
        QVERIFY2(decoded, "the file does not decode");
        QVERIFY2(std::abs(static_cast<double>(*decoded) / 48000.0 - length->seconds) < 0.1,
                 qPrintable(QString("decodes to %1 s of %2 s")
                                .arg(static_cast<double>(*decoded) / 48000.0)
                                .arg(length->seconds)));
    }
}

void AudioRecordingTest::missingServerIsReported()
{
    const QString path = dir_.filePath("nowhere.opus");
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" + dir_.filePath("no-such-socket"));
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(RECORDING_CRASH_DRIVER), {path});
    QVERIFY(driver.waitForFinished(20000));
    QCOMPARE(driver.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(driver.readAllStandardOutput()).trimmed(),
             AudioRecorder::noInputMessage());
    QVERIFY(!QFile::exists(path));
}

// Every record stream of this process asks the server for recordQueueBytes when that is set.
// Qt offers no way to set it; the call is the one Qt's PulseAudio backend makes.
extern "C" int pa_stream_connect_record(pa_stream *stream, const char *device,
                                        const pa_buffer_attr *attributes, pa_stream_flags_t flags)
{
    using Connect = int (*)(pa_stream *, const char *, const pa_buffer_attr *, pa_stream_flags_t);
    static const auto real =
        reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "pa_stream_connect_record"));
    pa_buffer_attr asked{};
    if (attributes)
        asked = *attributes;
    else
        asked.maxlength = asked.tlength = asked.prebuf = asked.minreq = asked.fragsize =
            static_cast<std::uint32_t>(-1);
    if (const std::uint32_t bytes = recordQueueBytes; bytes > 0)
        asked.maxlength = bytes;
    return real(stream, device, &asked, flags);
}

int main(int argc, char **argv)
{
    // The server first: Qt connects to the sound server once, when the application starts.
    testing::PulseAudioServer server;
    // Without the server the recording tests would have no input they can rely on, so the run ends
    // here as a failure.
    if (!server.error().isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(server.error()));
        return 1;
    }
    // Declared after the server and so destroyed before it: the server outlives the application
    // that uses it.
    QCoreApplication app(argc, argv);
    AudioRecordingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AudioRecordingTest.moc"
