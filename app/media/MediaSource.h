// MediaSource: a player a note follows as its clock: what it plays, where, and how to steer it.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tavrinol {

/// One source of media positions (a desktop player, later the note's recording or an attached
/// file). Every getter answers at once from what the source last reported, so a key never waits
/// on the player; commands are sent without waiting and report a refusal through commandFailed().
/// Positions and lengths are in seconds. Main thread only.
class MediaSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// What the user calls the source (a player's identity, a file's name).
    virtual QString name() const = 0;
    /// The title of what it plays, empty when it has none.
    virtual QString trackTitle() const = 0;
    /// What tells one track from another (a URL, a track id), empty when unknown.
    virtual QString trackKey() const = 0;
    /// True while the source is there to be followed; false once it went away (a player quit).
    virtual bool isAvailable() const = 0;
    /// The position now, worked out from the last report; nothing while the source is not
    /// available or has reported no usable position. Never negative, never past a known length.
    virtual std::optional<double> position() const = 0;
    /// The track's length, nothing when unknown.
    virtual std::optional<double> length() const = 0;
    /// The playback rate (1 is normal speed); always finite and positive.
    virtual double rate() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool canSeek() const = 0;

    /// Moves to \a seconds in the current track (clamped to the track).
    virtual void seek(double seconds) = 0;
    /// Moves by \a seconds (negative: back).
    virtual void seekBy(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void togglePlaying() = 0;
    /// Asks for playback at \a rate; the source may refuse it (commandFailed()).
    virtual void setRate(double rate) = 0;
    /// Opens the track whose trackKey() is \a key, then moves to \a seconds in it and plays.
    /// False, with \a why set for the status bar, when the source cannot open it; by default a
    /// source opens no other track.
    virtual bool openTrack(const QString &key, double seconds, QString &why)
    {
        Q_UNUSED(key);
        Q_UNUSED(seconds);
        why = tr("%1 cannot open another track.").arg(name());
        return false;
    }

signals:
    /// Something shown changed: track, title, playing, rate, seekability, or a jump in position.
    void changed();
    /// The source went away (false) or came back (true).
    void availabilityChanged(bool available);
    /// A command was refused or not answered; \a message says so for the status bar.
    void commandFailed(const QString &message);
};

} // namespace tavrinol
