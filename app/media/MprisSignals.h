// MprisSignals: the D-Bus signals a followed player sends, as Qt signals.
#pragma once

#include <QDBusAbstractInterface>
#include <QStringList>
#include <QVariantMap>

namespace tavrinol {

/// The player's `org.mpris.MediaPlayer2.Player` interface, for its `Seeked` signal. Qt D-Bus
/// subscribes to a signal of a D-Bus interface when a Qt signal of the same name is connected,
/// and delivers only what the service's current owner sends (a restarted player included).
class MprisPlayerSignals final : public QDBusAbstractInterface {
    Q_OBJECT
public:
    MprisPlayerSignals(const QString &service, const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                 "org.mpris.MediaPlayer2.Player", bus, parent)
    {}

signals:
    /// The player jumped to \a position microseconds (a seek, a loop, a new track).
    void Seeked(qlonglong position);
};

/// The player's `org.freedesktop.DBus.Properties` interface, for `PropertiesChanged`.
class MprisPropertySignals final : public QDBusAbstractInterface {
    Q_OBJECT
public:
    MprisPropertySignals(const QString &service, const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                 "org.freedesktop.DBus.Properties", bus, parent)
    {}

signals:
    /// Properties of \a interface changed to \a changed; those in \a invalidated must be read.
    void PropertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);
};

} // namespace tavrinol
