// RecordingPlayer: plays a note's recording from a chosen position.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace tavrinol {

/// QMediaPlayer with the default output, made to honour a start position: Qt 6.4's GStreamer
/// backend ignores setPosition() before play(), so the seek waits until the file is seekable.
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
    void pause();
    void stop();
    /// Moves to \a seconds, playing or not.
    void seek(double seconds);

    bool isPlaying() const;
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

private:
    QMediaPlayer &player();
    void applyPendingSeek();

    QMediaPlayer *player_ = nullptr;
    QAudioOutput *output_ = nullptr;
    QString file_;
    qint64 loadedSize_ = -1;
    std::optional<qint64> pendingSeek_;
};

} // namespace tavrinol
