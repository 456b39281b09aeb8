// MprisPlayer: a desktop media player followed over D-Bus (MPRIS) as a note's media source.
#include "MprisPlayer.h"

#include "MprisSignals.h"
#include "MprisValues.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>
#include <utility>

namespace tavrinol {

namespace {

MediaSourceClock::TimePoint now()
{
    return std::chrono::steady_clock::now();
}

qlonglong microseconds(double seconds)
{
    return static_cast<qlonglong>(std::llround(seconds * 1e6));
}

} // namespace

MprisPlayer::MprisPlayer(const QDBusConnection &bus, const QString &service, QObject *parent)
    : MediaSource(parent), bus_(bus), service_(service),
      playerSignals_(new MprisPlayerSignals(service, bus, this)),
      propertySignals_(new MprisPropertySignals(service, bus, this)),
      watcher_(
          new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this)),
      settle_(new QTimer(this))
{
    // Players report Playing, or a seek, before their clock runs at its rate (mpv's first
    // tenths of a second after play, resume or seek; longer on a loaded machine): two reads
    // after such a change, a short and a longer while later, keep the worked-out position true.
    settle_->setSingleShot(true);
    connect(settle_, &QTimer::timeout, this, [this] {
        if (available_)
            readPositions(settleReads);
        if (settle_->interval() == firstSettleMs)
            settle_->start(secondSettleMs);
    });
    connect(playerSignals_, &MprisPlayerSignals::Seeked, this, [this](qlonglong position) {
        if (!available_)
            return;
        clock_.setPosition(static_cast<double>(position) / 1e6, now());
        ++reads_; // a read under way describes the time before the jump
        settle_->start(firstSettleMs);
        emit changed();
    });
    connect(propertySignals_, &MprisPropertySignals::PropertiesChanged, this,
            [this](const QString &interface, const QVariantMap &changed,
                   const QStringList &invalidated) {
                if (!available_)
                    return;
                if (!invalidated.isEmpty()) {
                    readAll();
                    return;
                }
                if (interface == mpris::rootInterface)
                    applyRoot(changed);
                else if (interface == mpris::playerInterface)
                    applyPlayer(changed);
            });
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                ownerChanged(oldOwner, newOwner);
            });
    readAll();
}

MprisPlayer::~MprisPlayer() = default;

QString MprisPlayer::name() const
{
    if (!identity_.isEmpty())
        return identity_;
    return service_.startsWith(mpris::servicePrefix) ? service_.mid(mpris::servicePrefix.size())
                                                     : service_;
}

QString MprisPlayer::trackKey() const
{
    return url_.isEmpty() ? trackId_ : url_;
}

std::optional<double> MprisPlayer::position() const
{
    if (!available_)
        return std::nullopt;
    return clock_.position(now());
}

void MprisPlayer::call(const QDBusMessage &message, const QString &what, Reply onReply, bool quiet,
                       const QString &refusal)
{
    const int generation = generation_;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation, what, quiet, refusal, onReply = std::move(onReply)] {
                watcher->deleteLater();
                if (generation != generation_)
                    return;
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    if (quiet)
                        return;
                    const QDBusError error(reply);
                    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
                        emit commandFailed(tr("%1 did not answer.").arg(name()));
                    else if (!refusal.isEmpty())
                        emit commandFailed(error.message().isEmpty()
                                               ? refusal
                                               : tr("%1 (%2)", "refusal (the player's reason)")
                                                     .arg(refusal, error.message()));
                    else
                        emit commandFailed(
                            tr("%1 could not %2: %3").arg(name(), what, error.message()));
                    return;
                }
                if (onReply)
                    onReply(reply);
            });
}

QDBusMessage MprisPlayer::playerMethod(const QString &method) const
{
    return QDBusMessage::createMethodCall(service_, mpris::objectPath, mpris::playerInterface,
                                          method);
}

void MprisPlayer::readAll()
{
    auto getAll = [this](const QString &interface) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            service_, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("GetAll"));
        message << interface;
        return message;
    };
    // The player's own properties first: the source becomes available with their answer. A name
    // nobody owns yet fails quietly; the owner watch reads again once a player takes it.
    call(
        getAll(mpris::rootInterface), tr("report its name"),
        [this](const QDBusMessage &reply) { applyRoot(mpris::map(reply.arguments().value(0))); },
        true);
    call(
        getAll(mpris::playerInterface), tr("report what it plays"),
        [this](const QDBusMessage &reply) {
            const QVariantMap properties = mpris::map(reply.arguments().value(0));
            clock_ = MediaSourceClock();
            applyPlayer(properties);
            if (const auto seconds =
                    mpris::secondsFromMicroseconds(properties.value(QStringLiteral("Position"))))
                clock_.setPosition(*seconds, now());
            setAvailable(true);
            settle_->start(firstSettleMs);
            emit changed();
        },
        true);
}

void MprisPlayer::readPosition()
{
    readPositions(1);
}

void MprisPlayer::readPositions(int count)
{
    // A new series: its first answer replaces what was worked out before.
    const int series = ++reads_;
    auto answers = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i) {
        const auto send = [this, series, answers] {
            if (series != reads_ || !available_)
                return;
            QDBusMessage message = QDBusMessage::createMethodCall(
                service_, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("Get"));
            message << mpris::playerInterface << QStringLiteral("Position");
            const MediaSourceClock::TimePoint sent = now();
            // Quiet: the user asked for nothing here, and a player that keeps no position says
            // so at every change of state. The worked-out position goes on from the last report.
            call(
                message, tr("report its position"),
                [this, series, answers, sent](const QDBusMessage &reply) {
                    if (series != reads_)
                        return;
                    // The player read its clock somewhere between the call and its answer.
                    const MediaSourceClock::TimePoint answered = now();
                    const MediaSourceClock::TimePoint at = sent + (answered - sent) / 2;
                    const auto seconds = mpris::secondsFromMicroseconds(reply.arguments().value(0));
                    if (!seconds) {
                        clock_.clearPosition();
                    } else if (const auto before = clock_.position(answered);
                               (*answers)++ == 0 || !clock_.isPlaying() || !before) {
                        clock_.setPosition(*seconds, at);
                    } else {
                        // Players report their position in steps (mpv: the audio it has
                        // handed on, tens of milliseconds at a time): the mean of the series,
                        // each read carried on to now, lies in the middle of those steps.
                        MediaSourceClock read = clock_;
                        read.setPosition(*seconds, at);
                        const double n = *answers;
                        clock_.setPosition(
                            (*before * (n - 1) + read.position(answered).value_or(*before)) / n,
                            answered);
                    }
                    emit changed();
                },
                true);
        };
        if (i == 0)
            send();
        else
            QTimer::singleShot(i * settleReadSpacingMs, this, send);
    }
}

void MprisPlayer::resynchronise()
{
    readPosition();
    settle_->start(firstSettleMs);
}

void MprisPlayer::applyRoot(const QVariantMap &properties)
{
    const auto identity = properties.constFind(QStringLiteral("Identity"));
    if (identity != properties.cend()) {
        identity_ = mpris::text(*identity);
        emit changed();
    }
    const auto schemes = properties.constFind(QStringLiteral("SupportedUriSchemes"));
    if (schemes != properties.cend())
        uriSchemes_ = schemes->toStringList();
}

void MprisPlayer::applyPlayer(const QVariantMap &properties)
{
    bool positionMoved = false;
    const auto at = now();
    // The length comes with the track, before the position it bounds.
    const auto metadata = properties.constFind(QStringLiteral("Metadata"));
    if (metadata != properties.cend()) {
        const QString before = trackKey();
        applyMetadata(mpris::map(*metadata));
        if (trackKey() != before) {
            // Another track: the old position means nothing in it.
            clock_.clearPosition();
            positionMoved = true;
        }
    }
    const auto status = properties.constFind(QStringLiteral("PlaybackStatus"));
    if (status != properties.cend()) {
        const bool playing = mpris::text(*status) == QLatin1String("Playing");
        if (playing != clock_.isPlaying()) {
            clock_.setPlaying(playing, at);
            positionMoved = true;
        }
    }
    const auto rate = properties.constFind(QStringLiteral("Rate"));
    if (rate != properties.cend()) {
        if (const auto value = mpris::number(*rate); value && *value != clock_.rate()) {
            clock_.setRate(*value, at);
            positionMoved = true;
        }
    }
    const auto minimum = properties.constFind(QStringLiteral("MinimumRate"));
    if (minimum != properties.cend())
        minimumRate_ = mpris::number(*minimum);
    const auto maximum = properties.constFind(QStringLiteral("MaximumRate"));
    if (maximum != properties.cend())
        maximumRate_ = mpris::number(*maximum);
    const auto canSeek = properties.constFind(QStringLiteral("CanSeek"));
    if (canSeek != properties.cend())
        canSeek_ = canSeek->toBool();
    const auto canControl = properties.constFind(QStringLiteral("CanControl"));
    if (canControl != properties.cend())
        canControl_ = canControl->toBool();
    // A change of state or track moves the position in a way the rate does not tell: ask once.
    if (positionMoved && available_)
        resynchronise();
    // The track openTrack() asked for plays: SetPosition takes its own track id.
    if (pendingOpen_ && !trackId_.isEmpty() && trackKey() == pendingOpen_->first) {
        // Sent at once rather than after the player reports CanSeek for the new track, which
        // takes another round trip: a player that cannot seek there refuses it.
        double seconds = pendingOpen_->second;
        pendingOpen_.reset();
        if (const auto end = clock_.length())
            seconds = std::min(seconds, *end);
        QDBusMessage message = playerMethod(QStringLiteral("SetPosition"));
        message << QVariant::fromValue(QDBusObjectPath(trackId_)) << microseconds(seconds);
        call(message, tr("seek"), {});
        play();
    }
    emit changed();
}

void MprisPlayer::applyMetadata(const QVariantMap &metadata)
{
    title_ = mpris::firstText(metadata.value(QStringLiteral("xesam:title")));
    url_ = mpris::text(metadata.value(QStringLiteral("xesam:url")));
    trackId_ = mpris::text(metadata.value(QStringLiteral("mpris:trackid")));
    clock_.setLength(
        mpris::secondsFromMicroseconds(metadata.value(QStringLiteral("mpris:length"))));
}

void MprisPlayer::ownerChanged(const QString &oldOwner, const QString &newOwner)
{
    pendingOpen_.reset();
    if (!oldOwner.isEmpty()) {
        ++generation_;
        clock_ = MediaSourceClock();
        setAvailable(false);
        emit changed();
    }
    if (!newOwner.isEmpty()) {
        ++generation_;
        readAll();
    }
}

void MprisPlayer::setAvailable(bool available)
{
    if (available == available_)
        return;
    available_ = available;
    emit availabilityChanged(available);
}

bool MprisPlayer::refused(const QString &what)
{
    if (!available_) {
        emit commandFailed(tr("%1 is not running: cannot %2.").arg(name(), what));
        return true;
    }
    if (!canControl_) {
        emit commandFailed(tr("%1 does not take commands: cannot %2.").arg(name(), what));
        return true;
    }
    return false;
}

void MprisPlayer::seek(double seconds)
{
    if (refused(tr("seek")))
        return;
    if (!canSeek_) {
        emit commandFailed(tr("%1 cannot seek in what it plays.").arg(name()));
        return;
    }
    if (!std::isfinite(seconds))
        return;
    seconds = std::max(seconds, 0.0);
    if (const auto end = clock_.length())
        seconds = std::min(seconds, *end);
    if (trackId_.isEmpty()) {
        // SetPosition needs the track's id; without one, a relative seek gets there.
        if (const auto here = position())
            seekBy(seconds - *here);
        return;
    }
    QDBusMessage message = playerMethod(QStringLiteral("SetPosition"));
    message << QVariant::fromValue(QDBusObjectPath(trackId_)) << microseconds(seconds);
    call(message, tr("seek"), {});
}

void MprisPlayer::seekBy(double seconds)
{
    if (refused(tr("seek")))
        return;
    if (!canSeek_) {
        emit commandFailed(tr("%1 cannot seek in what it plays.").arg(name()));
        return;
    }
    if (!std::isfinite(seconds))
        return;
    QDBusMessage message = playerMethod(QStringLiteral("Seek"));
    message << microseconds(seconds);
    call(message, tr("seek"), {});
}

void MprisPlayer::play()
{
    if (!refused(tr("play")))
        call(playerMethod(QStringLiteral("Play")), tr("play"), {});
}

void MprisPlayer::pause()
{
    if (!refused(tr("pause")))
        call(playerMethod(QStringLiteral("Pause")), tr("pause"), {});
}

void MprisPlayer::togglePlaying()
{
    if (!refused(tr("play or pause")))
        call(playerMethod(QStringLiteral("PlayPause")), tr("play or pause"), {});
}

QString MprisPlayer::rateRefusal(double rate) const
{
    return tr("%1 does not play at %2×.").arg(name()).arg(rate);
}

void MprisPlayer::setRate(double rate)
{
    if (refused(tr("change the speed")))
        return;
    // The range the player gives is checked here; one that gives none is asked and read back.
    constexpr double slack = 1e-6;
    if (!std::isfinite(rate) || rate <= 0 || (minimumRate_ && rate < *minimumRate_ - slack) ||
        (maximumRate_ && rate > *maximumRate_ + slack)) {
        emit commandFailed(rateRefusal(rate));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        service_, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("Set"));
    message << mpris::playerInterface << QStringLiteral("Rate")
            << QVariant::fromValue(QDBusVariant(rate));
    // Players answer a Set they ignore as one they carried out: the rate is read back.
    call(
        message, tr("change the speed"), [this, rate](const QDBusMessage &) { checkRate(rate, 1); },
        false, rateRefusal(rate));
}

void MprisPlayer::checkRate(double asked, int retries)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        service_, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("Get"));
    message << mpris::playerInterface << QStringLiteral("Rate");
    call(
        message, tr("report its speed"),
        [this, asked, retries](const QDBusMessage &reply) {
            const auto rate = mpris::number(reply.arguments().value(0));
            if (rate && std::abs(*rate - asked) < 1e-3) {
                if (*rate != clock_.rate() && clock_.setRate(*rate, now())) {
                    resynchronise();
                    emit changed();
                }
                return;
            }
            if (retries > 0) {
                QTimer::singleShot(rateCheckRetryMs, this,
                                   [this, asked, retries, generation = generation_] {
                                       if (generation == generation_ && available_)
                                           checkRate(asked, retries - 1);
                                   });
                return;
            }
            emit commandFailed(rateRefusal(asked));
        },
        true);
}

} // namespace tavrinol

namespace tavrinol {

bool MprisPlayer::openTrack(const QString &key, double seconds, QString &why)
{
    if (!available_) {
        why = tr("%1 is not running: cannot open another track.").arg(name());
        return false;
    }
    if (!canControl_) {
        why = tr("%1 does not take commands: cannot open another track.").arg(name());
        return false;
    }
    const QUrl url(key);
    const QString scheme = url.scheme();
    if (!url.isValid() || scheme.isEmpty()) {
        why = tr("%1 cannot open \u201c%2\u201d: it is no address.").arg(name(), key);
        return false;
    }
    // Local files are taken as always supported: players do play them, and some (mpv's MPRIS
    // plugin) leave "file" out of the schemes they list. A refusal still comes back as one.
    if (scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 &&
        !uriSchemes_.contains(scheme, Qt::CaseInsensitive)) {
        why =
            tr("%1 cannot open \u201c%2\u201d: it opens no %3 addresses.").arg(name(), key, scheme);
        return false;
    }
    pendingOpen_ = {key, std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0};
    QDBusMessage message = playerMethod(QStringLiteral("OpenUri"));
    message << key;
    // A refusal is reported by call(); only a call taken counts as the track being opened.
    auto taken = std::make_shared<bool>(false);
    call(message, tr("open \u201c%1\u201d").arg(key),
         [taken](const QDBusMessage &) { *taken = true; });
    // A player that takes the call but never plays the track (or plays it under another
    // address) would otherwise jump there whenever the user opens it later.
    const int opening = ++openings_;
    QTimer::singleShot(openTimeoutMs_, this, [this, opening, key, taken] {
        if (opening != openings_ || !pendingOpen_)
            return;
        pendingOpen_.reset();
        if (*taken)
            emit commandFailed(tr("%1 did not open \u201c%2\u201d.").arg(name(), key));
    });
    return true;
}

} // namespace tavrinol
