// SessionBus and MprisTestPlayer: a private D-Bus session daemon and a headless mpv on it, for the
// tests that follow a real desktop player.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <signal.h>
#include <sys/prctl.h>

namespace tavrinol::testing {

/// A `dbus-daemon --session` of the test's own; it dies with the test. Its address goes into
/// DBUS_SESSION_BUS_ADDRESS, so the programs the test starts find it.
class SessionBus {
public:
    SessionBus()
    {
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000)) {
            error_ = QStringLiteral("cannot start dbus-daemon: ") + daemon_.errorString();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (!daemon_.canReadLine() && waited.elapsed() < 5000)
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) {
            error_ = QStringLiteral("dbus-daemon gave no address");
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }
    ~SessionBus()
    {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    /// Empty when the daemon runs.
    QString error() const { return error_; }
    QString address() const { return address_; }
    /// A connection of its own, named \a name.
    QDBusConnection connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QString error_;
};

/// mpv with its MPRIS plugin, headless and silent, playing \a files on the test's bus.
class MprisTestPlayer {
public:
    static inline const QString service = QStringLiteral("org.mpris.MediaPlayer2.mpv");

    explicit MprisTestPlayer(const QStringList &files)
    {
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("mpv"),
                       QStringList{QStringLiteral("--no-config"), QStringLiteral("--ao=null"),
                                   QStringLiteral("--vo=null"), QStringLiteral("--no-terminal"),
                                   QStringLiteral("--keep-open=yes"),
                                   QStringLiteral("--script=/usr/lib/mpv-mpris/mpris.so")} +
                           files);
    }
    ~MprisTestPlayer() { quit(); }
    MprisTestPlayer(const MprisTestPlayer &) = delete;
    MprisTestPlayer &operator=(const MprisTestPlayer &) = delete;

    /// Stops the player (SIGSTOP) or lets it go on (SIGCONT): stopped, it keeps its name on the
    /// bus and answers nothing, as a player that hangs.
    void suspend(bool stopped)
    {
        if (process_.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process_.processId()), stopped ? SIGSTOP : SIGCONT);
    }

    /// Ends the player at once, as a crash would.
    void quit()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        suspend(false);
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

/// Waits until \a service has an owner on \a bus.
inline bool waitForService(const QDBusConnection &bus, const QString &service, int ms = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        const QDBusMessage call =
            QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
            << service;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
            return true;
        QTest::qWait(20);
    }
    return false;
}

/// The player's own Position, in seconds, asked for synchronously (the test may wait); NaN when
/// it does not answer.
inline double playerPosition(const QDBusConnection &bus, const QString &service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Position");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::numeric_limits<double>::quiet_NaN();
    return reply.arguments().value(0).value<QDBusVariant>().variant().toDouble() / 1e6;
}

/// Calls \a method of the player's Player interface and waits for the answer.
inline bool callPlayer(const QDBusConnection &bus, const QString &service, const QString &method)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
    return bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

} // namespace tavrinol::testing
