// PlayerMediaSource: a file played in this program (RecordingPlayer) as a source a note follows.
#include "PlayerMediaSource.h"

#include "RecordingPlayer.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tavrinol {

namespace {

MediaSourceClock::TimePoint now()
{
    return std::chrono::steady_clock::now();
}

} // namespace

PlayerMediaSource::PlayerMediaSource(RecordingPlayer &player, QString name, QString title,
                                     QString key, QObject *parent)
    : MediaSource(parent), player_(&player), name_(std::move(name)), title_(std::move(title)),
      key_(std::move(key))
{
    clock_.setLength(player.duration() > 0 ? std::optional(player.duration()) : std::nullopt);
    clock_.setRate(player.rate(), now());
    clock_.setPosition(player.isReady() || player.isPlaying() ? player.position() : 0.0, now());
    clock_.setPlaying(player.isPlaying(), now());
    connect(&player, &RecordingPlayer::positionChanged, this,
            [this](double seconds) { clock_.setPosition(seconds, now()); });
    connect(&player, &RecordingPlayer::durationChanged, this, [this](double seconds) {
        clock_.setLength(seconds > 0 ? std::optional(seconds) : std::nullopt);
        emit changed();
    });
    connect(&player, &RecordingPlayer::playingChanged, this, [this](bool playing) {
        takePosition();
        clock_.setPlaying(playing, now());
        emit changed();
    });
    // Prepared, the player stands at the start, paused.
    connect(&player, &RecordingPlayer::ready, this, [this] {
        clock_.setPlaying(false, now());
        // A seek asked while it prepared is made now; the preparing put it back at the start.
        if (const auto sought = std::exchange(soughtWhilePreparing_, std::nullopt))
            player_->seek(*sought);
        else
            clock_.setPosition(0, now());
        emit changed();
    });
    connect(&player, &QObject::destroyed, this, [this] { emit availabilityChanged(false); });
}

void PlayerMediaSource::takePosition()
{
    if (player_)
        clock_.setPosition(player_->position(), now());
}

bool PlayerMediaSource::isAvailable() const
{
    return player_ != nullptr;
}

std::optional<double> PlayerMediaSource::position() const
{
    if (!player_)
        return std::nullopt;
    return clock_.position(now());
}

std::optional<double> PlayerMediaSource::length() const
{
    return clock_.length();
}

double PlayerMediaSource::rate() const
{
    return clock_.rate();
}

bool PlayerMediaSource::isPlaying() const
{
    return player_ && player_->isPlaying();
}

bool PlayerMediaSource::canSeek() const
{
    return player_ && player_->isSeekable();
}

void PlayerMediaSource::seek(double seconds)
{
    if (!player_)
        return;
    const double target = std::clamp(seconds, 0.0, clock_.length().value_or(seconds));
    // The position is where it was sent at once: the player reports it a moment later.
    clock_.setPosition(target, now());
    if (!player_->isReady() && !player_->isPlaying())
        soughtWhilePreparing_ = target;
    else if (player_->isPlaying())
        player_->playFrom(target);
    else
        player_->seek(target);
    emit changed();
}

void PlayerMediaSource::seekBy(double seconds)
{
    if (const std::optional<double> from = position())
        seek(*from + seconds);
}

void PlayerMediaSource::play()
{
    if (!player_ || player_->isPlaying())
        return;
    // A file still being prepared starts where a seek sent it, not at its start.
    if (!player_->isReady()) {
        soughtWhilePreparing_.reset();
        player_->playFrom(clock_.position(now()).value_or(0));
    } else {
        player_->play();
    }
}

void PlayerMediaSource::pause()
{
    if (player_)
        player_->pause();
}

void PlayerMediaSource::togglePlaying()
{
    if (isPlaying())
        pause();
    else
        play();
}

void PlayerMediaSource::setRate(double rate)
{
    if (!player_ || !clock_.setRate(rate, now()))
        return;
    player_->setRate(rate);
    emit changed();
}

} // namespace tavrinol
