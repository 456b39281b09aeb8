// RecordingPlayer: plays a note's recording from a chosen position.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAudioOutput;
class QTimer;
class QMediaPlayer;

namespace tavrinol {

/// QMediaPlayer with the default output, made to honour a start position: Qt 6.4's GStreamer
/// backend ignores setPosition() before play(), so the seek waits until the file is seekable;
/// a file is prepared (played silently until it can seek, then paused) as soon as it is set,
/// because a pipeline's first play comes out seconds late; and playFrom() keeps the output
/// silent and the reported position still until the backend reports the new position. A
/// pipeline whose position stands still while it plays is loaded again and goes on from there.
/// Positions are in seconds. The media player is made when a file is first set, so a note that
/// is never played never talks to the sound server. Main thread only.
class RecordingPlayer final : public QObject {
    Q_OBJECT
public:
    explicit RecordingPlayer(QObject *parent = nullptr);
    ~RecordingPlayer() override;

    /// The file to play; loading it stops what was playing. An empty path unloads. The file
    /// already loaded is loaded again when its size changed.
    void setFile(const QString &path);
    QString file() const { return file_; }

    /// Plays from \a seconds (clamped at 0), loading nothing new.
    void playFrom(double seconds);
    /// Pauses when playing, plays otherwise.
    void togglePlaying();
    /// Plays on from where it stands (from the start while the file is still being prepared).
    void play();
    void pause();
    void stop();
    /// Moves to \a seconds, playing or not.
    void seek(double seconds);
    /// Plays at \a rate (1 is normal speed) from now on, also after the file is loaded again.
    void setRate(double rate);
    double rate() const { return rate_; }
    /// Where the pictures of a video go (a QVideoWidget or a QVideoSink); null shows none.
    void setVideoOutput(QObject *output);
    /// The message failed() gives: %1 is the file's name, %2 what the backend said.
    void setFailureMessage(const QString &format) { failureMessage_ = format; }

    bool isPlaying() const;
    /// The file loaded holds pictures as well as sound.
    bool hasVideo() const;
    /// The backend can seek in the file loaded.
    bool isSeekable() const;
    /// The file is loaded and prepared: a play now starts without the first play's delay.
    bool isReady() const;
    double position() const;
    /// The length of the file, 0 until known.
    double duration() const;

signals:
    /// The position moved (about ten times a second while playing, and on every seek).
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    /// Playing started, paused or stopped.
    void playingChanged(bool playing);
    /// The file cannot be played; \a message says why.
    void failed(const QString &message);
    /// The file set is loaded and prepared (isReady() has become true).
    void ready();
    /// The file loaded turned out to hold pictures, or not.
    void hasVideoChanged(bool video);

private:
    QMediaPlayer &player();
    void applyPendingSeek();
    void landed();
    void checkStall();

    QMediaPlayer *player_ = nullptr;
    QAudioOutput *output_ = nullptr;
    QString file_;
    qint64 loadedSize_ = -1;
    std::optional<qint64> pendingSeek_;
    // The position asked for, until the backend reports it (muted meanwhile).
    std::optional<qint64> landing_;
    QTimer *landingTimer_ = nullptr;
    // Checks that a playing backend's position moves on (see checkStall()).
    QTimer *stallTimer_ = nullptr;
    qint64 lastPosition_ = -1;
    int stillChecks_ = 0;
    // Loaded and playing silently until it can seek, so the first play starts at once.
    bool preparing_ = false;
    double rate_ = 1.0;
    QString failureMessage_;
};

} // namespace tavrinol
