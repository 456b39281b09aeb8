// AttachedMediaSource: an audio or video file attached to a note, played in this program.
#include "AttachedMediaSource.h"

#include "RecordingPlayer.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace tavrinol {

namespace {

// The player is made before the base class needs it, and owned by the source.
RecordingPlayer &newPlayer()
{
    return *new RecordingPlayer;
}

} // namespace

AttachedMediaSource::AttachedMediaSource(const QString &path, QObject *parent)
    : AttachedMediaSource(newPlayer(), QFileInfo(path).absoluteFilePath(), parent)
{}

AttachedMediaSource::AttachedMediaSource(RecordingPlayer &player, const QString &file,
                                         QObject *parent)
    : PlayerMediaSource(player, nameOf(file), QString(), keyOf(file), parent), ownPlayer_(&player),
      file_(file), timeout_(new QTimer(this))
{
    ownPlayer_->setParent(this);
    ownPlayer_->setFailureMessage(tr("The media file “%1” cannot be played: %2"));
    connect(ownPlayer_, &RecordingPlayer::hasVideoChanged, this,
            &AttachedMediaSource::hasVideoChanged);
    connect(ownPlayer_, &RecordingPlayer::ready, this, [this] {
        if (loaded_ || failed_)
            return;
        loaded_ = true;
        timeout_->stop();
        emit loaded();
    });
    connect(ownPlayer_, &RecordingPlayer::failed, this, [this](const QString &message) {
        // MP4 (H.264, AAC) and other usual formats need the libav plug-ins, which Debian
        // packages apart from the rest of GStreamer.
        const QString said =
            message.contains(QLatin1String("missing a plug-in"))
                ? tr("%1 Installing the package gstreamer1.0-libav lets it play most formats.")
                      .arg(message)
                : message;
        if (loaded_)
            emit commandFailed(said);
        else
            fail(said);
    });
    timeout_->setSingleShot(true);
    timeout_->setInterval(loadTimeoutMs);
    connect(timeout_, &QTimer::timeout, this, [this] {
        fail(tr("The media file “%1” cannot be played: it did not load.").arg(name()));
    });

    const QFileInfo info(file_);
    // Said after the constructor, so whoever made the source hears it.
    QString problem;
    if (!info.exists())
        problem = tr("The media file “%1” cannot be found.").arg(file_);
    else if (!info.isFile() || !info.isReadable())
        problem = tr("The media file “%1” cannot be read.").arg(file_);
    if (!problem.isEmpty()) {
        QTimer::singleShot(0, this, [this, problem] { fail(problem); });
        return;
    }
    timeout_->start();
    ownPlayer_->setFile(file_);
}

AttachedMediaSource::~AttachedMediaSource()
{
    // Silent and let go before the base class stops listening.
    ownPlayer_->stop();
}

void AttachedMediaSource::fail(const QString &message)
{
    if (loaded_ || failed_)
        return;
    failed_ = true;
    timeout_->stop();
    ownPlayer_->stop();
    emit loadFailed(message);
}

bool AttachedMediaSource::hasVideo() const
{
    return ownPlayer_->hasVideo();
}

void AttachedMediaSource::setVideoOutput(QObject *output)
{
    ownPlayer_->setVideoOutput(output);
}

QString AttachedMediaSource::nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString AttachedMediaSource::keyOf(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}

} // namespace tavrinol
