// FakeMprisPlayer: an MPRIS player of the test's own making, for what real players seldom do:
// report bad values, or never answer.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVariantMap>

namespace tavrinol::testing {

/// Answers `GetAll` and `Get` on the player's object with the properties set here, `Set` by
/// taking the value when told to (else ignoring it), a method made to fail with an error, every
/// other call with an empty answer, or (when silent) nothing at all. Owns \a service on its own
/// connection. Qt D-Bus calls handleMessage() on its own thread, so what it shares is behind a
/// lock.
class FakeMprisPlayer final : public QDBusVirtualObject {
public:
    FakeMprisPlayer(QDBusConnection bus, const QString &service)
        : bus_(std::move(bus)), service_(service)
    {
        bus_.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
        registered_ = bus_.registerService(service);
    }
    ~FakeMprisPlayer() override
    {
        bus_.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        bus_.unregisterService(service_);
    }

    bool isRegistered() const { return registered_; }
    void setSilent(bool silent)
    {
        QMutexLocker lock(&mutex_);
        silent_ = silent;
    }
    /// The root interface's properties from now on.
    void setRoot(const QVariantMap &root)
    {
        QMutexLocker lock(&mutex_);
        root_ = root;
    }
    /// The Player interface's properties from now on.
    void setPlayer(const QVariantMap &player)
    {
        QMutexLocker lock(&mutex_);
        player_ = player;
    }
    /// `Set` changes the property from now on (else it is answered and ignored).
    void setTakesSet(bool takes)
    {
        QMutexLocker lock(&mutex_);
        takesSet_ = takes;
    }
    /// Calls of \a member are answered with an error saying \a reason from now on.
    void setFailing(const QString &member, const QString &reason)
    {
        QMutexLocker lock(&mutex_);
        failing_ = member;
        failure_ = reason;
    }
    /// The Player interface's property \a name now.
    QVariant property(const QString &name) const
    {
        QMutexLocker lock(&mutex_);
        return player_.value(name);
    }
    /// The methods called, in order.
    QStringList calls() const
    {
        QMutexLocker lock(&mutex_);
        return calls_;
    }

    /// Sends `PropertiesChanged` for the Player interface.
    void announce(const QVariantMap &changed)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
        bus_.send(signal);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QMutexLocker lock(&mutex_);
        calls_ << message.member();
        if (silent_)
            return true;
        if (message.member() == failing_) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), failure_));
        } else if (message.member() == QLatin1String("Set")) {
            if (takesSet_)
                player_.insert(message.arguments().value(1).toString(),
                               message.arguments().value(2).value<QDBusVariant>().variant());
            connection.send(message.createReply());
        } else if (message.member() == QLatin1String("GetAll")) {
            const bool isRoot =
                message.arguments().value(0).toString() == QLatin1String("org.mpris.MediaPlayer2");
            connection.send(message.createReply(QVariant::fromValue(isRoot ? root_ : player_)));
        } else if (message.member() == QLatin1String("Get")) {
            const QVariant value = player_.value(message.arguments().value(1).toString());
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

private:
    QDBusConnection bus_;
    QString service_;
    bool registered_ = false;
    mutable QMutex mutex_;
    bool silent_ = false;
    bool takesSet_ = false;
    QString failing_;
    QString failure_;
    QVariantMap root_{{QStringLiteral("Identity"), QStringLiteral("Fake Player")}};
    QVariantMap player_;
    QStringList calls_;
};

} // namespace tavrinol::testing
