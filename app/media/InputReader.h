// InputReader: a sound input read on a thread of its own, so a busy window loses no sound.
#pragma once

#include "tavrinol/Instant.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <functional>
#include <vector>

class QAudioDevice;
class QAudioFormat;
class QAudioSource;
class QIODevice;

namespace tavrinol {

/// Lives on a worker thread: reads a QAudioSource as its sound arrives and queues each buffer
/// with the instant it was read, taken there, so the time a buffer was taken does not depend on
/// when the owner gets round to it. open(), read() and close() run on the reader's thread (the
/// owner calls them with a blocking invocation); take() may be called from any thread.
class InputReader final : public QObject {
    Q_OBJECT
public:
    struct Chunk {
        QByteArray bytes;
        Instant arrived;
    };

    explicit InputReader(std::function<Instant()> clock);
    ~InputReader() override;

    /// Opens \a device; false when it cannot be opened.
    bool open(const QAudioDevice &device, const QAudioFormat &format, qsizetype bufferBytes);
    /// Queues what the input holds now.
    void read();
    void close();
    /// The buffers queued so far, oldest first; the queue is empty afterwards.
    std::vector<Chunk> take();

signals:
    /// A buffer was queued (emitted on the reader's thread).
    void arrived();
    /// The input stopped with an error (emitted on the reader's thread).
    void failed();

private:
    std::function<Instant()> clock_;
    QAudioSource *source_ = nullptr;
    QIODevice *input_ = nullptr;
    QMutex mutex_;
    std::vector<Chunk> queue_;
};

} // namespace tavrinol
