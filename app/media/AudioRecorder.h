// AudioRecorder: records a sound input into an Opus file, keeping the recording's segments on
// the wall clock.
#pragma once

#include "tavrinol/RecordingTimeline.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMediaDevices;
class QThread;
class QTimer;

namespace tavrinol {

class InputReader;
class OpusFileEncoder;

/// Reads a sound input (QAudioSource, 48 kHz mono) on a thread of its own (InputReader), so a
/// busy window loses no sound, and encodes it as it arrives (OpusFileEncoder), so a crash loses
/// at most the last tenth of a second. The file's position is
/// the count of samples written; the first sound after each start and resume begins a segment,
/// dated from the input's own clock (the samples counted since), and so does a gap in the input
/// that would let the file and the wall clock drift apart. An input that goes away or stops
/// sending sound pauses the recording with a message; it resumes by itself when that input comes
/// back. Main thread only.
class AudioRecorder final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Instant()>;
    /// A new file, or a new stretch at the end of an existing one.
    enum class Mode { newFile, append };

    /// A recorder that reads instants from \a clock (the system clock when empty).
    explicit AudioRecorder(Clock clock = {}, QObject *parent = nullptr);
    ~AudioRecorder() override;

    /// The input to record from: the one with id \a preferredId when it is there, else the sound
    /// server's default input, else the first. Null when there is none.
    static QAudioDevice chosenInput(const QString &preferredId = {});
    /// What to say when there is no input to record from.
    static QString noInputMessage();

    /// Starts recording into the file at \a path: a new file (an existing one is never
    /// replaced) or, with Mode::append, after the sound already in the Ogg Opus file there.
    /// \a inputId picks the input as chosenInput() does. False with errorString() set when there
    /// is no input, the input refuses the format or the file cannot be made or continued. Does
    /// nothing and returns false while recording.
    bool start(const QString &path, Mode mode = Mode::newFile, const QString &inputId = {});
    /// Leaves the time until resume() out of the file; the input is closed meanwhile.
    void pause();
    /// Opens the input again (the chosen one, or the default when it is gone) and begins a new
    /// segment with its first sound. False with errorString() set when no input opens; the
    /// recording stays paused then.
    bool resume();
    /// Ends the recording and closes its file. Returns false when the file's end could not be
    /// written (errorString() says why); the recording is stopped either way.
    bool stop();

    bool isRecording() const { return encoder_ != nullptr; }
    bool isPaused() const { return paused_; }
    /// Paused because the input went away or fell silent, not by the user.
    bool isInterrupted() const { return interrupted_; }
    /// True from start() or resume() until the input's first sound arrives.
    bool isWaitingForSound() const { return isRecording() && !paused_ && segmentPending_; }
    /// The input being recorded (or last recorded) from.
    QAudioDevice input() const { return device_; }
    /// The file being recorded, or last recorded.
    QString filePath() const { return path_; }
    /// Seconds of sound in the file (including what it held before an append).
    double recordedSeconds() const;
    /// The segments of this recording: one once the first sound arrives after start(), one
    /// more after each resume.
    const std::vector<RecordingSegment> &segments() const { return segments_; }
    QString errorString() const { return error_; }
    /// The last start() failed because its file could not be made or continued.
    bool fileFailed() const { return fileFailed_; }

    /// How long the input may send nothing before the recording counts it as gone.
    static constexpr int silenceLimitMs = 1500;

signals:
    /// The loudest sample of the latest buffer, 0 to 1, about ten times a second.
    void levelChanged(double level);
    /// recordedSeconds() changed.
    void recordedChanged(double seconds);
    /// A segment was added, or its start dated more closely.
    void segmentsChanged();
    /// Recording started, paused, resumed or stopped, or its first sound arrived.
    void stateChanged();
    /// The input went away or stopped sending sound: the recording paused; \a message says so.
    void interrupted(const QString &message);
    /// The recording stopped on its own (the disk filled): \a message says why. The file keeps
    /// what was recorded until then.
    void failed(const QString &message);

private:
    bool openInput();
    void closeInput();
    void readInput();
    void encode(const QByteArray &bytes, Instant now);
    // Runs \a work on the reader's thread and waits for it.
    void onReader(const std::function<void()> &work);
    void checkInput();
    void interrupt();
    void addSegment(Instant start);
    void fail(const QString &message);
    void release();

    Clock clock_;
    std::unique_ptr<OpusFileEncoder> encoder_;
    QThread *thread_;
    InputReader *reader_;
    bool inputOpen_ = false;
    QMediaDevices *devices_;
    QTimer *watchdog_;
    QAudioDevice device_;
    QString inputId_;
    std::vector<RecordingSegment> segments_;
    QString path_;
    QString error_;
    bool paused_ = false;
    bool interrupted_ = false;
    bool fileFailed_ = false;
    // The next buffer read begins a segment.
    bool segmentPending_ = false;
    // Samples read in the current segment, and since when the input has sent nothing.
    std::int64_t segmentSamples_ = 0;
    QElapsedTimer sinceSound_;
};

} // namespace tavrinol
