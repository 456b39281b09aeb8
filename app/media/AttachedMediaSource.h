// AttachedMediaSource: an audio or video file attached to a note, played in this program.
#pragma once

#include "PlayerMediaSource.h"

#include <QString>

class QTimer;

namespace tavrinol {

/// Plays a media file with the recording's player (QMediaPlayer on the default output), so the
/// note can follow it. Loading starts at once; then exactly one of loaded() and loadFailed()
/// is sent, loadFailed() also for a file that is missing, is no media, needs a codec the
/// backend lacks, or does not load within loadTimeoutMs. Its name is the file's name, its track
/// key the file's URL. Main thread only.
class AttachedMediaSource final : public PlayerMediaSource {
    Q_OBJECT
public:
    /// How long the backend may take to load the file before it counts as unplayable.
    static constexpr int loadTimeoutMs = 20000;

    /// Starts loading \a path (made absolute).
    explicit AttachedMediaSource(const QString &path, QObject *parent = nullptr);
    ~AttachedMediaSource() override;

    /// The file played, absolute.
    QString file() const { return file_; }
    /// True once loaded() was sent.
    bool isLoaded() const { return loaded_; }
    /// The file holds pictures (known once loaded).
    bool hasVideo() const;
    /// Where the pictures go (a QVideoWidget or a QVideoSink); null shows none.
    void setVideoOutput(QObject *output);

    /// The file name and URL a source for \a path has.
    static QString nameOf(const QString &path);
    static QString keyOf(const QString &path);

signals:
    /// The file is loaded and ready to play from its start.
    void loaded();
    /// The file cannot be played; \a message says which and why, for the status bar.
    void loadFailed(const QString &message);
    /// The file turned out to hold pictures, or not.
    void hasVideoChanged(bool video);

private:
    AttachedMediaSource(RecordingPlayer &player, const QString &file, QObject *parent);
    void fail(const QString &message);

    RecordingPlayer *ownPlayer_;
    QString file_;
    QTimer *timeout_;
    bool loaded_ = false;
    bool failed_ = false;
};

} // namespace tavrinol
