// RecordingPlayer: QMediaPlayer and QAudioOutput, with the seek held until the file is seekable.
#include "RecordingPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tavrinol {

namespace {

qint64 milliseconds(double seconds)
{
    return static_cast<qint64>(std::llround(std::max(seconds, 0.0) * 1000));
}

} // namespace

RecordingPlayer::RecordingPlayer(QObject *parent) : QObject(parent) {}

QMediaPlayer &RecordingPlayer::player()
{
    if (player_)
        return *player_;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { emit positionChanged(static_cast<double>(ms) / 1000.0); });
    connect(player_, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { emit durationChanged(static_cast<double>(ms) / 1000.0); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                emit playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(player_, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable)
            applyPendingSeek();
    });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                if (error == QMediaPlayer::NoError)
                    return;
                pendingSeek_.reset();
                emit failed(tr("The recording “%1” cannot be played: %2")
                                .arg(QFileInfo(file_).fileName(), text));
            });
    return *player_;
}

RecordingPlayer::~RecordingPlayer() = default;

void RecordingPlayer::setFile(const QString &path)
{
    // The same file again is loaded again only when it changed (a recording continued).
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    if (path == file_ && size == loadedSize_)
        return;
    pendingSeek_.reset();
    file_ = path;
    loadedSize_ = size;
    if (path.isEmpty() && !player_)
        return;
    player().stop();
    player().setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
}

void RecordingPlayer::playFrom(double seconds)
{
    if (file_.isEmpty())
        return;
    if (!QFileInfo::exists(file_)) {
        emit failed(tr("The recording “%1” is missing.").arg(file_));
        return;
    }
    pendingSeek_ = milliseconds(seconds);
    player().play();
    if (player().isSeekable())
        applyPendingSeek();
}

void RecordingPlayer::togglePlaying()
{
    if (isPlaying())
        player_->pause();
    else if (!file_.isEmpty())
        player().play();
}

void RecordingPlayer::pause()
{
    if (player_)
        player_->pause();
}

void RecordingPlayer::stop()
{
    pendingSeek_.reset();
    if (player_)
        player_->stop();
}

void RecordingPlayer::seek(double seconds)
{
    if (player_ && player_->isSeekable())
        player_->setPosition(milliseconds(seconds));
    else
        pendingSeek_ = milliseconds(seconds);
}

bool RecordingPlayer::isPlaying() const
{
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

double RecordingPlayer::position() const
{
    return player_ ? static_cast<double>(player_->position()) / 1000.0 : 0.0;
}

double RecordingPlayer::duration() const
{
    return player_ ? static_cast<double>(player_->duration()) / 1000.0 : 0.0;
}

void RecordingPlayer::applyPendingSeek()
{
    if (!pendingSeek_)
        return;
    const qint64 target = *pendingSeek_;
    pendingSeek_.reset();
    player_->setPosition(target);
}

} // namespace tavrinol
