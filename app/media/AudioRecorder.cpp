// AudioRecorder: QAudioSource in push mode, each buffer encoded as soon as it is read.
#include "AudioRecorder.h"

#include "OpusFileEncoder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavrinol {

namespace {

// Sound lost between the input and us (a stalled main thread, an input that dropped buffers)
// would shift every later position against the wall clock; past this much a new segment starts.
constexpr double allowedDrift = 0.5;

QAudioFormat recordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(OpusFileEncoder::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The default input; on PulseAudio Qt 6.4 marks none as default, so then the first one.
QAudioDevice chosenInput()
{
    const QAudioDevice preferred = QMediaDevices::defaultAudioInput();
    if (!preferred.isNull())
        return preferred;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    return inputs.isEmpty() ? QAudioDevice() : inputs.front();
}

double secondsBetween(Instant from, Instant to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

AudioRecorder::AudioRecorder(Clock clock, QObject *parent)
    : QObject(parent),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
{}

AudioRecorder::~AudioRecorder()
{
    release();
}

double AudioRecorder::recordedSeconds() const
{
    return encoder_ ? static_cast<double>(encoder_->samplesWritten()) / OpusFileEncoder::sampleRate
                    : 0.0;
}

bool AudioRecorder::start(const QString &path)
{
    if (isRecording())
        return false;
    error_.clear();
    const QAudioDevice device = chosenInput();
    if (device.isNull()) {
        error_ = tr("There is no sound input to record from.");
        return false;
    }
    const QAudioFormat format = recordingFormat();
    if (!device.isFormatSupported(format)) {
        error_ =
            tr("The sound input “%1” cannot record 48 kHz mono sound.").arg(device.description());
        return false;
    }
    QString error;
    encoder_ = OpusFileEncoder::create(path, &error);
    if (!encoder_) {
        error_ = error;
        return false;
    }
    path_ = path;
    paused_ = false;
    segments_.clear();

    // Without a parent: the source gives it to its backend object too (see release()).
    source_ = new QAudioSource(device, format);
    source_->setBufferSize(format.bytesForDuration(100'000));
    input_ = source_->start();
    if (!input_ || source_->error() != QAudio::NoError) {
        error_ = tr("The sound input “%1” could not be opened.").arg(device.description());
        release();
        QFile::remove(path);
        return false;
    }
    segmentPending_ = true;
    connect(input_, &QIODevice::readyRead, this, &AudioRecorder::readInput);
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError)
            fail(tr("The recording stopped because the sound input went away."));
    });
    emit stateChanged();
    return true;
}

void AudioRecorder::pause()
{
    if (!isRecording() || paused_)
        return;
    readInput(); // what was heard before the pause belongs to the segment before it
    source_->suspend();
    paused_ = true;
    emit stateChanged();
}

void AudioRecorder::resume()
{
    if (!isRecording() || !paused_)
        return;
    // The input may still hold sound from before the pause: it goes to the old segment.
    readInput();
    paused_ = false;
    source_->resume();
    segmentPending_ = true;
    emit stateChanged();
}

bool AudioRecorder::stop()
{
    if (!isRecording())
        return true;
    readInput();
    source_->stop();
    const bool finished = encoder_->finish();
    if (!finished)
        error_ = encoder_->errorString();
    release();
    emit stateChanged();
    return finished;
}

void AudioRecorder::readInput()
{
    if (!input_ || !encoder_)
        return;
    const QByteArray bytes = input_->readAll();
    const auto count = static_cast<std::int64_t>(bytes.size() / 2);
    if (count == 0)
        return;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);

    int peak = 0;
    for (const std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));

    // The samples just read end about now. The input takes a while to deliver its first sound,
    // so a segment begins with its first buffer rather than with start() or resume(); and when
    // far fewer samples arrive than the clock says, sound was lost and the file continues here.
    const Instant now = clock_();
    const double duration = static_cast<double>(count) / OpusFileEncoder::sampleRate;
    if (segmentPending_) {
        segmentPending_ = false;
        addSegment(now - std::chrono::duration_cast<Instant::duration>(
                             std::chrono::duration<double>(duration)));
    } else if (!paused_) {
        const RecordingSegment &segment = segments_.back();
        const double expected = segment.offset + secondsBetween(segment.start, now);
        if (expected - (recordedSeconds() + duration) > allowedDrift)
            addSegment(now - std::chrono::duration_cast<Instant::duration>(
                                 std::chrono::duration<double>(duration)));
    }
    if (!encoder_->write(samples.data(), count)) {
        fail(encoder_->errorString());
        return;
    }
    emit levelChanged(peak / 32768.0);
    emit recordedChanged(recordedSeconds());
}

void AudioRecorder::addSegment(Instant start)
{
    segments_.push_back(RecordingSegment{start, recordedSeconds()});
    emit segmentsChanged();
}

void AudioRecorder::fail(const QString &message)
{
    if (!isRecording())
        return;
    error_ = message;
    if (source_)
        source_->stop();
    encoder_->finish();
    release();
    emit stateChanged();
    emit failed(message);
}

void AudioRecorder::release()
{
    if (source_) {
        source_->disconnect(this);
        source_->stop();
        // Destroying the PulseAudio backend's source runs the event loop, which could delete
        // objects whose destructor is running this one; it goes once control is back in the loop.
        source_->deleteLater();
    }
    source_ = nullptr;
    input_ = nullptr;
    encoder_.reset();
    paused_ = false;
    segmentPending_ = false;
}

} // namespace tavrinol
