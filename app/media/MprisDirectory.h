// MprisDirectory: the media players on the session bus that a note can follow.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinol {

/// A player found on the bus.
struct MprisPlayerInfo {
    /// Its bus name, `org.mpris.MediaPlayer2.…`.
    QString service;
    /// What it calls itself (`Identity`), else the end of its bus name.
    QString identity;
    /// The title it plays, empty when none or unknown.
    QString title;
    /// The `xesam:url` of what it plays, empty when none or unknown.
    QString url = {};

    friend bool operator==(const MprisPlayerInfo &, const MprisPlayerInfo &) = default;
};

/// Lists the MPRIS players on a bus, asking each for its name and title asynchronously, with a
/// time limit: a player that does not answer is listed by its bus name.
class MprisDirectory final : public QObject {
    Q_OBJECT
public:
    explicit MprisDirectory(const QDBusConnection &bus, QObject *parent = nullptr);

    /// Why players cannot be followed on \a bus (no session bus), or empty when they can.
    static QString unavailableReason(const QDBusConnection &bus);
    /// Of \a services, the one NAME (as the user types it) names: `org.mpris.MediaPlayer2.NAME`,
    /// or `org.mpris.MediaPlayer2.NAME.instance…` (players that run several times add that).
    /// The exact name wins over an instance; several instances: the first in order of name.
    static std::optional<QString> matchPlayer(QStringList services, const QString &name);

    /// The time limit of each call, in milliseconds.
    void setCallTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    /// Starts listing; listed() follows (also when the bus cannot be asked: then empty).
    void refresh();

signals:
    /// The players found, ordered by identity and bus name.
    void listed(const QList<MprisPlayerInfo> &players);

private:
    void describe(const QStringList &services);

    QDBusConnection bus_;
    int timeoutMs_ = 2000;
    int generation_ = 0;
};

} // namespace tavrinol
