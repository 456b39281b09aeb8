// PlayerMediaSource: a file played in this program (RecordingPlayer) as a source a note follows.
#pragma once

#include "MediaSource.h"
#include "MediaSourceClock.h"
#include "RecordingPlayer.h"

#include <QPointer>

namespace tavrinol {

/// A MediaSource over a RecordingPlayer: the position is the player's last report moved on by
/// the rate and the time since, so it runs smoothly between the player's reports (about ten a
/// second). The player may be owned elsewhere and go first; the source is then no longer
/// available. Main thread only.
class PlayerMediaSource : public MediaSource {
    Q_OBJECT
public:
    /// Follows \a player, called \a name, playing \a title (\a key tells its file).
    PlayerMediaSource(RecordingPlayer &player, QString name, QString title, QString key,
                      QObject *parent = nullptr);

    QString name() const override { return name_; }
    QString trackTitle() const override { return title_; }
    QString trackKey() const override { return key_; }
    bool isAvailable() const override;
    std::optional<double> position() const override;
    std::optional<double> length() const override;
    double rate() const override;
    bool isPlaying() const override;
    bool canSeek() const override;

    void seek(double seconds) override;
    void seekBy(double seconds) override;
    void play() override;
    void pause() override;
    void togglePlaying() override;
    void setRate(double rate) override;

protected:
    RecordingPlayer *player() const { return player_; }

private:
    void takePosition();

    QPointer<RecordingPlayer> player_;
    QString name_;
    QString title_;
    QString key_;
    MediaSourceClock clock_;
    // Where a seek sent the source before its file was prepared (see RecordingPlayer::ready()).
    std::optional<double> soughtWhilePreparing_;
};

} // namespace tavrinol
