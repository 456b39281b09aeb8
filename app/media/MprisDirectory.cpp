// MprisDirectory: the media players on the session bus that a note can follow.
#include "MprisDirectory.h"

#include "MprisValues.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <algorithm>
#include <memory>

namespace tavrinol {

// Finds players in two asynchronous rounds: refresh() asks the bus for its names, then describe()
// sends each player two property calls and emits one sorted list once all have answered or failed.
// Both rounds compare the generation they started with to the current one, so a newer refresh()
// silences an older one still under way.
MprisDirectory::MprisDirectory(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus)
{}

QString MprisDirectory::unavailableReason(const QDBusConnection &bus)
{
    if (bus.isConnected())
        return {};
    const QString detail = bus.lastError().message();
    return detail.isEmpty()
               ? tr("No session bus: media players cannot be followed.")
               : tr("No session bus: media players cannot be followed (%1).").arg(detail);
}

std::optional<QString> MprisDirectory::matchPlayer(QStringList services, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Sorted as text, so the instance chosen does not depend on the bus's order: of ".instance9"
    // and ".instance10", the second comes first and wins.
    std::sort(services.begin(), services.end());
    const QString exact = mpris::servicePrefix + name;
    if (services.contains(exact))
        return exact;
    // The suffix keeps a longer name from matching: "foo" finds "foo.instance7" but not "foobar".
    const QString instance = exact + QStringLiteral(".instance");
    for (const QString &service : services) {
        if (service.startsWith(instance))
            return service;
    }
    return std::nullopt;
}

void MprisDirectory::refresh()
{
    // Raised before the connection check, so a listing still pending cannot follow the empty one
    // emitted there.
    const int generation = ++generation_;
    if (!bus_.isConnected()) {
        emit listed({});
        return;
    }
    const QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_)
            return;
        QStringList players;
        const QDBusMessage reply = watcher->reply();
        // An error reply leaves the list empty, and describe() then still emits listed().
        if (reply.type() == QDBusMessage::ReplyMessage) {
            for (const QString &service : reply.arguments().value(0).toStringList()) {
                if (service.startsWith(mpris::servicePrefix))
                    players << service;
            }
        }
        describe(players);
    });
}

void MprisDirectory::describe(const QStringList &services)
{
    struct Listing {
        QList<MprisPlayerInfo> players;
        int waiting = 0;
    };
    auto listing = std::make_shared<Listing>();
    const int generation = generation_;
    // Runs once per answer, and the last one emits: three players make six calls, so the fifth
    // answer leaves one waiting and the sixth sends the list. The shared listing lives as long as
    // a callback holds it.
    auto finish = [this, listing, generation] {
        if (--listing->waiting > 0 || generation != generation_)
            return;
        std::sort(listing->players.begin(), listing->players.end(),
                  [](const MprisPlayerInfo &a, const MprisPlayerInfo &b) {
                      const int byName = a.identity.localeAwareCompare(b.identity);
                      return byName != 0 ? byName < 0 : a.service < b.service;
                  });
        emit listed(listing->players);
    };
    // Without calls finish() would never run, so the empty list is emitted here.
    if (services.isEmpty()) {
        emit listed({});
        return;
    }
    for (const QString &service : services) {
        // Callbacks keep an index, not a reference, because later appends may move the elements.
        const qsizetype index = listing->players.size();
        listing->players.append({service, service.mid(mpris::servicePrefix.size()), {}});
        auto ask = [&](const QString &interface, auto apply) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                service, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("GetAll"));
            message << interface;
            // Answers arrive through the event loop, after every call here is counted, so the
            // count cannot reach zero early.
            ++listing->waiting;
            auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeoutMs_), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this,
                    [watcher, listing, index, apply, finish] {
                        watcher->deleteLater();
                        const QDBusMessage reply = watcher->reply();
                        if (reply.type() == QDBusMessage::ReplyMessage)
                            apply(listing->players[index], mpris::map(reply.arguments().value(0)));
                        // Also reached after an error or timeout, or one silent player would hold
                        // back the whole list.
                        finish();
                    });
        };
        ask(mpris::rootInterface, [](MprisPlayerInfo &player, const QVariantMap &properties) {
            const QString identity = mpris::text(properties.value(QStringLiteral("Identity")));
            if (!identity.isEmpty())
                player.identity = identity;
        });
        // Sets other fields than the call above, so the two answers may come in either order.
        ask(mpris::playerInterface, [](MprisPlayerInfo &player, const QVariantMap &properties) {
            const QVariantMap metadata = mpris::map(properties.value(QStringLiteral("Metadata")));
            player.title = mpris::firstText(metadata.value(QStringLiteral("xesam:title")));
            player.url = mpris::text(metadata.value(QStringLiteral("xesam:url")));
        });
    }
}

} // namespace tavrinol
