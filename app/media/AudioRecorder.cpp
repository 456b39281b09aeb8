// AudioRecorder: QAudioSource in push mode, each buffer encoded as soon as it is read.
#include "AudioRecorder.h"

#include "DefaultSoundInput.h"
#include "InputReader.h"
#include "OpusFileEncoder.h"

#include <QAudioFormat>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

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
// The input's buffer: what a crash can lose before the encoder sees it.
constexpr int inputBufferUs = 40'000;
// A segment's start is dated from the samples counted since it began, as long as this lasts:
// the earliest reading bounds it best, and later readings only add the delays of the way here.
constexpr double datingSeconds = 3.0;
// Opening an input takes up to about two seconds before its first sound.
constexpr int firstSoundLimitMs = 4000;

QAudioFormat recordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(OpusFileEncoder::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

double secondsBetween(Instant from, Instant to)
{
    return std::chrono::duration<double>(to - from).count();
}

Instant::duration fromSeconds(double seconds)
{
    return std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(seconds));
}

QString inputName(const QAudioDevice &device)
{
    return device.description().isEmpty() ? QString::fromUtf8(device.id()) : device.description();
}

} // namespace

AudioRecorder::AudioRecorder(Clock clock, QObject *parent)
    : QObject(parent),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      thread_(new QThread(this)), reader_(new InputReader(clock_)),
      devices_(new QMediaDevices(this)), watchdog_(new QTimer(this))
{
    thread_->setObjectName(QStringLiteral("sound input"));
    reader_->moveToThread(thread_);
    thread_->start();
    connect(reader_, &InputReader::arrived, this, &AudioRecorder::readInput, Qt::QueuedConnection);
    connect(reader_, &InputReader::failed, this, &AudioRecorder::interrupt, Qt::QueuedConnection);
    watchdog_->setInterval(200);
    connect(watchdog_, &QTimer::timeout, this, &AudioRecorder::checkInput);
    connect(devices_, &QMediaDevices::audioInputsChanged, this, &AudioRecorder::checkInput);
}

AudioRecorder::~AudioRecorder()
{
    release();
    thread_->quit();
    thread_->wait();
    delete reader_;
}

void AudioRecorder::onReader(const std::function<void()> &work)
{
    QMetaObject::invokeMethod(reader_, work, Qt::BlockingQueuedConnection);
}

QAudioDevice AudioRecorder::chosenInput(const QString &preferredId)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const auto withId = [&inputs](const QString &id) {
        const auto found = std::find_if(inputs.begin(), inputs.end(), [&id](const QAudioDevice &d) {
            return QString::fromUtf8(d.id()) == id;
        });
        return found == inputs.end() ? QAudioDevice() : *found;
    };
    if (!preferredId.isEmpty()) {
        if (const QAudioDevice device = withId(preferredId); !device.isNull())
            return device;
    }
    // Qt 6.4 marks no input as the default on PulseAudio: the server says which it is.
    if (const QString serverDefault = DefaultSoundInput::serverDefault();
        !serverDefault.isEmpty()) {
        if (const QAudioDevice device = withId(serverDefault); !device.isNull())
            return device;
    }
    const QAudioDevice preferred = QMediaDevices::defaultAudioInput();
    if (!preferred.isNull())
        return preferred;
    return inputs.isEmpty() ? QAudioDevice() : inputs.front();
}

QString AudioRecorder::noInputMessage()
{
    return tr("There is no microphone to record from. Connect or turn on a microphone; a "
              "monitor source, which carries what the speakers play, is not one.");
}

double AudioRecorder::recordedSeconds() const
{
    return encoder_ ? static_cast<double>(encoder_->samplesWritten()) / OpusFileEncoder::sampleRate
                    : 0.0;
}

bool AudioRecorder::start(const QString &path, Mode mode, const QString &inputId)
{
    if (isRecording())
        return false;
    error_.clear();
    fileFailed_ = false;
    inputId_ = inputId;
    device_ = chosenInput(inputId_);
    if (device_.isNull()) {
        error_ = noInputMessage();
        return false;
    }
    if (!device_.isFormatSupported(recordingFormat())) {
        error_ =
            tr("The sound input “%1” cannot record 48 kHz mono sound.").arg(inputName(device_));
        return false;
    }
    QString error;
    encoder_ = mode == Mode::append ? OpusFileEncoder::append(path, &error)
                                    : OpusFileEncoder::create(path, &error);
    if (!encoder_) {
        error_ = error;
        fileFailed_ = true;
        return false;
    }
    path_ = path;
    paused_ = false;
    interrupted_ = false;
    segments_.clear();
    if (!openInput()) {
        encoder_.reset();
        if (mode == Mode::newFile)
            QFile::remove(path);
        return false;
    }
    watchdog_->start();
    emit stateChanged();
    return true;
}

bool AudioRecorder::openInput()
{
    const QAudioFormat format = recordingFormat();
    bool opened = false;
    const QAudioDevice device = device_;
    onReader(
        [&] { opened = reader_->open(device, format, format.bytesForDuration(inputBufferUs)); });
    if (!opened) {
        error_ = tr("The sound input “%1” could not be opened.").arg(inputName(device_));
        return false;
    }
    inputOpen_ = true;
    segmentPending_ = true;
    segmentSamples_ = 0;
    sinceSound_.start();
    return true;
}

void AudioRecorder::closeInput()
{
    if (!inputOpen_)
        return;
    inputOpen_ = false;
    onReader([this] { reader_->close(); });
    reader_->take(); // what came after the input was given up is not recorded
}

void AudioRecorder::pause()
{
    if (!isRecording() || paused_)
        return;
    // What was heard before the pause belongs to the segment before it.
    onReader([this] { reader_->read(); });
    readInput();
    closeInput();
    paused_ = true;
    emit stateChanged();
}

bool AudioRecorder::resume()
{
    if (!isRecording() || !paused_)
        return isRecording();
    device_ = chosenInput(inputId_);
    if (device_.isNull()) {
        error_ = noInputMessage();
        return false;
    }
    if (!openInput())
        return false;
    paused_ = false;
    interrupted_ = false;
    emit stateChanged();
    return true;
}

bool AudioRecorder::stop()
{
    if (!isRecording())
        return true;
    if (!paused_) {
        onReader([this] { reader_->read(); });
        readInput();
    }
    const bool finished = encoder_->finish();
    if (!finished)
        error_ = encoder_->errorString();
    release();
    emit stateChanged();
    return finished;
}

void AudioRecorder::readInput()
{
    for (const InputReader::Chunk &chunk : reader_->take()) {
        if (!inputOpen_ || !encoder_ || paused_)
            return;
        encode(chunk.bytes, chunk.arrived);
    }
}

void AudioRecorder::encode(const QByteArray &bytes, Instant now)
{
    const auto count = static_cast<std::int64_t>(bytes.size() / 2);
    if (count == 0)
        return;
    sinceSound_.start();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);

    int peak = 0;
    for (const std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));

    // The samples were taken at the latest when the reader read them (now). The input takes a
    // while to deliver its first sound, so a segment begins with its first buffer rather than
    // with start() or resume(); and when far fewer samples arrive than the clock says, sound was
    // lost and the file continues here.
    const double duration = static_cast<double>(count) / OpusFileEncoder::sampleRate;
    const bool firstSound = segmentPending_;
    if (segmentPending_) {
        segmentPending_ = false;
        segmentSamples_ = 0;
        addSegment(now - fromSeconds(duration));
    } else {
        RecordingSegment &segment = segments_.back();
        const double inSegment =
            static_cast<double>(segmentSamples_ + count) / OpusFileEncoder::sampleRate;
        const double expected = segment.offset + secondsBetween(segment.start, now);
        if (expected - (recordedSeconds() + duration) > allowedDrift) {
            segmentSamples_ = 0;
            addSegment(now - fromSeconds(duration));
        } else if (inSegment < datingSeconds) {
            // Each reading bounds the segment's start from above: its samples cannot have been
            // taken later than now. The earliest bound is the closest.
            const Instant bound = now - fromSeconds(inSegment);
            if (bound < segment.start - std::chrono::milliseconds(1)) {
                segment.start = bound;
                emit segmentsChanged();
            }
        }
    }
    segmentSamples_ += count;
    if (!encoder_->write(samples.data(), count)) {
        fail(encoder_->errorString());
        return;
    }
    if (firstSound)
        emit stateChanged();
    emit levelChanged(peak / 32768.0);
    emit recordedChanged(recordedSeconds());
}

void AudioRecorder::checkInput()
{
    if (!isRecording())
        return;
    // Qt 6.4 does not always report a source that goes away, but lists it no more: ask.
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const bool present = std::any_of(inputs.begin(), inputs.end(), [this](const QAudioDevice &d) {
        return d.id() == device_.id();
    });
    if (paused_) {
        // The input that went away is back: recording goes on.
        if (interrupted_ && present)
            resume();
        return;
    }
    // Gone: the server would move the stream to another input without a word.
    if (!present) {
        interrupt();
        return;
    }
    readInput();
    if (!isRecording() || paused_)
        return;
    const int limit = segmentPending_ ? firstSoundLimitMs : silenceLimitMs;
    if (sinceSound_.elapsed() > limit)
        interrupt();
}

void AudioRecorder::interrupt()
{
    if (!isRecording() || paused_)
        return;
    const QString name = inputName(device_);
    // What is still buffered may already come from another input the server moved us to.
    closeInput();
    paused_ = true;
    interrupted_ = true;
    emit stateChanged();
    emit interrupted(tr("The microphone “%1” went away; recording paused.").arg(name));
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
    encoder_->finish();
    release();
    emit stateChanged();
    emit failed(message);
}

void AudioRecorder::release()
{
    closeInput();
    watchdog_->stop();
    encoder_.reset();
    paused_ = false;
    interrupted_ = false;
    segmentPending_ = false;
}

} // namespace tavrinol
