// MprisPlayer: a desktop media player followed over D-Bus (MPRIS) as a note's media source.
#pragma once

#include "MediaSource.h"
#include "MediaSourceClock.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>
#include <optional>
#include <utility>

class QDBusServiceWatcher;
class QTimer;

namespace tavrinol {

class MprisPlayerSignals;
class MprisPropertySignals;

/// Follows the player that owns \a service (`org.mpris.MediaPlayer2.NAME`) on \a bus. It reads
/// the player's state once, then keeps it from the player's signals (`PropertiesChanged`,
/// `Seeked`) and works the position out in between; it asks for `Position` again only when the
/// player reports a change of playing state, rate or track (and twice more a little later, as
/// players take a moment to run at their rate after a change), never per key. Every call is
/// asynchronous with a time limit. When the player quits, the source is unavailable (no
/// position) until a player owns the name again, which is then read afresh.
class MprisPlayer final : public MediaSource {
    Q_OBJECT
public:
    /// How long a call may wait for the player's answer, by default.
    static constexpr int defaultCallTimeoutMs = 2000;
    /// After a change of playing state, rate, track or position, the position is read again
    /// this long after it, and once more this much later.
    static constexpr int firstSettleMs = 300;
    static constexpr int secondSettleMs = 1500;
    /// A rate asked for and not yet taken is read again this long after, before it counts as
    /// refused.
    static constexpr int rateCheckRetryMs = 500;
    /// Each of those reads is a series of this many, this far apart (milliseconds), whose mean
    /// is kept: a player's reported position moves in steps.
    static constexpr int settleReads = 6;
    static constexpr int settleReadSpacingMs = 11;
    /// How long openTrack() waits for the player to play the track it opened.
    static constexpr int openTimeoutMs = 10000;

    MprisPlayer(const QDBusConnection &bus, const QString &service, QObject *parent = nullptr);
    ~MprisPlayer() override;

    /// The bus name followed.
    QString service() const { return service_; }
    /// The time limit of each call from now on, in milliseconds.
    void setCallTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    /// How long openTrack() waits for its track from now on, in milliseconds.
    void setOpenTimeout(int milliseconds) { openTimeoutMs_ = milliseconds; }
    /// The track's `xesam:url`, empty when the player gives none.
    QString trackUrl() const { return url_; }

    QString name() const override;
    QString trackTitle() const override { return title_; }
    QString trackKey() const override;
    bool isAvailable() const override { return available_; }
    std::optional<double> position() const override;
    std::optional<double> length() const override { return clock_.length(); }
    double rate() const override { return clock_.rate(); }
    bool isPlaying() const override { return clock_.isPlaying(); }
    bool canSeek() const override { return canSeek_; }

    void seek(double seconds) override;
    void seekBy(double seconds) override;
    void play() override;
    void pause() override;
    void togglePlaying() override;
    void setRate(double rate) override;
    /// `OpenUri` of \a key, a URL of a scheme the player supports (`SupportedUriSchemes`), then
    /// `SetPosition` in the new track once the player reports it.
    bool openTrack(const QString &key, double seconds, QString &why) override;

private:
    using Reply = std::function<void(const QDBusMessage &)>;
    /// Sends \a message; \a onReply gets the answer, unless the player changed hands meanwhile.
    /// A failure is reported as \a what failing, unless \a quiet; an error answer (not a
    /// silence) is reported as \a refusal with the player's reason when one is given.
    void call(const QDBusMessage &message, const QString &what, Reply onReply, bool quiet = false,
              const QString &refusal = QString());
    /// Reads the rate back after asking for \a asked, and says so when the player kept another;
    /// \a retries: how many more reads a while later, for players that take a moment.
    void checkRate(double asked, int retries);
    QString rateRefusal(double rate) const;
    QDBusMessage playerMethod(const QString &method) const;
    void readAll();
    void readPosition();
    /// Reads the position \a count times, settleReadSpacingMs apart.
    void readPositions(int count);
    /// Reads the position now and once more when playback has settled.
    void resynchronise();
    void applyRoot(const QVariantMap &properties);
    void applyPlayer(const QVariantMap &properties);
    void applyMetadata(const QVariantMap &metadata);
    void ownerChanged(const QString &oldOwner, const QString &newOwner);
    void setAvailable(bool available);
    /// Reports and returns true when the player is gone or takes no commands.
    bool refused(const QString &what);

    QDBusConnection bus_;
    QString service_;
    MprisPlayerSignals *playerSignals_;
    MprisPropertySignals *propertySignals_;
    QDBusServiceWatcher *watcher_;
    QTimer *settle_;
    int timeoutMs_ = defaultCallTimeoutMs;
    int openTimeoutMs_ = openTimeoutMs;
    /// Counts the owners the name had, so that answers from a player that quit are dropped.
    int generation_ = 0;
    /// Counts the series of position reads, so that answers to one overtaken by a jump or a
    /// newer series are dropped.
    int reads_ = 0;

    MediaSourceClock clock_;
    QString identity_;
    QString title_;
    QString url_;
    QString trackId_;
    QStringList uriSchemes_;
    /// The track openTrack() opened and where to go in it, until the player plays it.
    std::optional<std::pair<QString, double>> pendingOpen_;
    /// Counts openTrack()'s requests, so that only the last one's time limit counts.
    int openings_ = 0;
    /// The rates the player says it plays; unknown when it does not say.
    std::optional<double> minimumRate_;
    std::optional<double> maximumRate_;
    bool canSeek_ = false;
    bool canControl_ = false;
    bool available_ = false;
};

} // namespace tavrinol
