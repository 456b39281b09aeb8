// RecordingPlayer: QMediaPlayer and QAudioOutput, with the seek held until the file is seekable.
#include "RecordingPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrinol {

namespace {

// A playing pipeline's position is checked this often; standing still this many checks in a
// row, the pipeline is taken as stuck.
constexpr int stallCheckMs = 250;
constexpr int stallChecks = 3;

// A reported position this close to the asked one means the seek has landed.
constexpr qint64 landingTolerance = 300;

// Rounds to the nearest millisecond, so 1.9996 s gives 2000 where a plain cast would give 1999; a
// negative position becomes 0.
qint64 milliseconds(double seconds)
{
    return static_cast<qint64>(std::llround(std::max(seconds, 0.0) * 1000));
}

} // namespace

RecordingPlayer::RecordingPlayer(QObject *parent)
    : QObject(parent), failureMessage_(tr("The recording “%1” cannot be played: %2"))
{}

QMediaPlayer &RecordingPlayer::player()
{
    if (player_)
        return *player_;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (preparing_) {
            // Sound has gone through the output once: the pipeline is ready. It waits, paused,
            // for the first Play from Here.
            if (ms >= 100 && player_->isSeekable() && !pendingSeek_) {
                preparing_ = false;
                player_->pause();
                player_->setPosition(0);
                if (!landing_)
                    output_->setMuted(false);
                emit ready();
            }
            return;
        }
        // Until the backend reports the asked position, what it reports is the old one.
        if (landing_) {
            if (std::abs(ms - *landing_) > landingTolerance)
                return;
            landed();
        }
        emit positionChanged(static_cast<double>(ms) / 1000.0);
    });
    connect(player_, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { emit durationChanged(static_cast<double>(ms) / 1000.0); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (!preparing_)
                    emit playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(player_, &QMediaPlayer::hasVideoChanged, this, &RecordingPlayer::hasVideoChanged);
    connect(player_, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable)
            applyPendingSeek();
    });
    landingTimer_ = new QTimer(this);
    landingTimer_->setSingleShot(true);
    landingTimer_->setInterval(2000);
    connect(landingTimer_, &QTimer::timeout, this, [this] {
        if (landing_)
            landed();
    });
    stallTimer_ = new QTimer(this);
    stallTimer_->setInterval(stallCheckMs);
    connect(stallTimer_, &QTimer::timeout, this, &RecordingPlayer::checkStall);
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                stillChecks_ = 0;
                lastPosition_ = -1;
                if (state == QMediaPlayer::PlayingState)
                    stallTimer_->start();
                else
                    stallTimer_->stop();
            });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                if (error == QMediaPlayer::NoError)
                    return;
                pendingSeek_.reset();
                // Stopped, so that a file that cannot be prepared is not tried on and on.
                preparing_ = false;
                emit failed(failureMessage_.arg(QFileInfo(file_).fileName(), text));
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
    landing_.reset();
    output_->setMuted(false);
    player().setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    // The first play of a pipeline comes out seconds late: start it now, silent, and let it wait
    // paused once it can seek.
    preparing_ = !path.isEmpty() && QFileInfo::exists(path);
    if (preparing_) {
        output_->setMuted(true);
        player_->play();
    }
}

void RecordingPlayer::playFrom(double seconds)
{
    if (file_.isEmpty())
        return;
    if (!QFileInfo::exists(file_)) {
        emit failed(tr("The recording “%1” is missing.").arg(file_));
        return;
    }
    // Silent until the backend reports the new position: a playing pipeline would first play
    // the old one for a moment.
    const qint64 target = milliseconds(seconds);
    landing_ = target;
    player().isSeekable(); // makes the player
    output_->setMuted(true);
    landingTimer_->start();
    preparing_ = false;
    if (player_->isSeekable()) {
        // Seek first, then play: the position is right before any sound comes.
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        player_->setPosition(target);
        player_->play();
    } else {
        pendingSeek_ = target;
        player_->play();
    }
}

void RecordingPlayer::togglePlaying()
{
    if (preparing_) {
        playFrom(0);
        return;
    }
    if (isPlaying())
        player_->pause();
    else if (!file_.isEmpty())
        player().play();
}

void RecordingPlayer::play()
{
    if (preparing_)
        playFrom(0);
    else if (!isPlaying() && !file_.isEmpty())
        player().play();
}

void RecordingPlayer::setRate(double rate)
{
    rate_ = rate;
    if (player_)
        player_->setPlaybackRate(rate);
}

void RecordingPlayer::setVideoOutput(QObject *output)
{
    player().setVideoOutput(output);
}

void RecordingPlayer::pause()
{
    if (player_)
        player_->pause();
}

void RecordingPlayer::stop()
{
    pendingSeek_.reset();
    preparing_ = false;
    if (player_) {
        player_->stop();
        landed();
    }
}

void RecordingPlayer::landed()
{
    landing_.reset();
    landingTimer_->stop();
    output_->setMuted(false);
}

void RecordingPlayer::checkStall()
{
    // A pipeline sometimes stands still for good a moment after a Play from Here, while it
    // says it plays (seen in about three runs of ten, always a tenth to half a second after
    // the asked position; seeking again or pausing and playing do not move it). Loaded again,
    // it goes on from where it stands, silent until it is there.
    if (!player_ || preparing_ || landing_ || pendingSeek_ ||
        player_->playbackState() != QMediaPlayer::PlayingState)
        return;
    const qint64 now = player_->position();
    if (now != lastPosition_ || now >= player_->duration() - 200) {
        lastPosition_ = now;
        stillChecks_ = 0;
        return;
    }
    if (++stillChecks_ < stallChecks)
        return;
    stillChecks_ = 0;
    lastPosition_ = -1;
    // The position stays where it stands meanwhile.
    landing_ = now;
    output_->setMuted(true);
    landingTimer_->start();
    player_->stop();
    player_->setSource(QUrl());
    player_->setSource(QUrl::fromLocalFile(file_));
    player_->setPlaybackRate(rate_);
    pendingSeek_ = now;
    player_->play();
}

void RecordingPlayer::seek(double seconds)
{
    // A seek while a play is landing moves where it lands.
    if (landing_)
        landing_ = milliseconds(seconds);
    if (player_ && player_->isSeekable())
        player_->setPosition(milliseconds(seconds));
    else
        pendingSeek_ = milliseconds(seconds);
}

bool RecordingPlayer::isReady() const
{
    return player_ && !preparing_ && player_->isSeekable();
}

bool RecordingPlayer::hasVideo() const
{
    return player_ && player_->hasVideo();
}

bool RecordingPlayer::isSeekable() const
{
    return player_ && player_->isSeekable();
}

bool RecordingPlayer::isPlaying() const
{
    return player_ && !preparing_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

double RecordingPlayer::position() const
{
    if (landing_)
        return static_cast<double>(*landing_) / 1000.0;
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
    // Copied and cleared first, so a signal raised inside setPosition() cannot apply it twice.
    const qint64 target = *pendingSeek_;
    pendingSeek_.reset();
    player_->setPosition(target);
}

} // namespace tavrinol
