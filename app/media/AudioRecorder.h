// AudioRecorder: records the default sound input into a new Opus file, keeping the recording's
// segments on the wall clock.
#pragma once

#include "tavrinol/RecordingTimeline.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

namespace tavrinol {

class OpusFileEncoder;

/// Reads the default input (QAudioSource, 48 kHz mono) on the GUI thread and encodes it as it
/// arrives (OpusFileEncoder), so a crash loses at most the last fraction of a second. The file's
/// position is the count of samples written; the first sound after each start and resume begins a
/// segment at its wall-clock instant and the position reached, and so does a gap in the input
/// that would let the two drift apart. Main thread only.
class AudioRecorder final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Instant()>;

    /// A recorder that reads instants from \a clock (the system clock when empty).
    explicit AudioRecorder(Clock clock = {}, QObject *parent = nullptr);
    ~AudioRecorder() override;

    /// Starts recording into a new file at \a path; an existing file is never replaced. False
    /// with errorString() set when there is no input, the input refuses the format or the file
    /// cannot be made. Does nothing and returns false while recording.
    bool start(const QString &path);
    /// Leaves the time until resume() out of the file.
    void pause();
    void resume();
    /// Ends the recording and closes its file. Returns false when the file's end could not be
    /// written (errorString() says why); the recording is stopped either way.
    bool stop();

    bool isRecording() const { return encoder_ != nullptr; }
    bool isPaused() const { return paused_; }
    /// The file being recorded, or last recorded.
    QString filePath() const { return path_; }
    /// Seconds of sound in the file.
    double recordedSeconds() const;
    /// The segments so far: one once the first sound arrives after start(), one more after each
    /// resume.
    const std::vector<RecordingSegment> &segments() const { return segments_; }
    QString errorString() const { return error_; }

signals:
    /// The loudest sample of the latest buffer, 0 to 1, about ten times a second.
    void levelChanged(double level);
    /// recordedSeconds() changed.
    void recordedChanged(double seconds);
    /// A segment was added (start, resume, or a gap in the input).
    void segmentsChanged();
    /// Recording started, paused, resumed or stopped.
    void stateChanged();
    /// The recording stopped on its own (the input went away, the disk filled): \a message says
    /// why. The file keeps what was recorded until then.
    void failed(const QString &message);

private:
    void readInput();
    void addSegment(Instant start);
    void fail(const QString &message);
    void release();

    Clock clock_;
    std::unique_ptr<OpusFileEncoder> encoder_;
    QAudioSource *source_ = nullptr;
    QIODevice *input_ = nullptr;
    std::vector<RecordingSegment> segments_;
    QString path_;
    QString error_;
    bool paused_ = false;
    // The next buffer read begins a segment.
    bool segmentPending_ = false;
};

} // namespace tavrinol
