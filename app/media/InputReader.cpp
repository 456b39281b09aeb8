// InputReader: QAudioSource in push mode on the reader's thread, buffers queued under a mutex.
#include "InputReader.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMutexLocker>

namespace tavrinol {

// Moves sound from the audio source into a queue that another thread can empty. The device's
// readyRead drives read(), which stamps the bytes and queues them, and arrived() then tells the
// owner that take() has something to fetch. The mutex guards only the queue, since the source and
// its device are touched on the reader's thread alone.
InputReader::InputReader(std::function<Instant()> clock) : clock_(std::move(clock)) {}

InputReader::~InputReader()
{
    close();
}

bool InputReader::open(const QAudioDevice &device, const QAudioFormat &format,
                       qsizetype bufferBytes)
{
    close();
    source_ = new QAudioSource(device, format);
    source_->setBufferSize(bufferBytes);
    input_ = source_->start();
    if (!input_ || source_->error() != QAudio::NoError) {
        close();
        return false;
    }
    connect(input_, &QIODevice::readyRead, this, &InputReader::read);
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError)
            emit failed();
    });
    return true;
}

void InputReader::read()
{
    if (!input_)
        return;
    QByteArray bytes = input_->readAll();
    if (bytes.isEmpty())
        return;
    const Instant now = clock_();
    {
        const QMutexLocker lock(&mutex_);
        queue_.push_back(Chunk{std::move(bytes), now});
    }
    // Emitted after the lock's scope ends, so a directly connected slot can call take() without
    // deadlocking on the mutex.
    emit arrived();
}

void InputReader::close()
{
    if (!source_)
        return;
    // Disconnected before stop(), so the state change it causes cannot emit failed() during a
    // deliberate close.
    source_->disconnect(this);
    if (input_)
        input_->disconnect(this);
    source_->stop();
    delete source_;
    source_ = nullptr;
    input_ = nullptr;
}

std::vector<InputReader::Chunk> InputReader::take()
{
    const QMutexLocker lock(&mutex_);
    std::vector<Chunk> chunks;
    chunks.swap(queue_);
    return chunks;
}

} // namespace tavrinol
