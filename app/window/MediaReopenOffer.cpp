// MediaReopenOffer: on reopening a note that followed a player, finds that player's track again.
#include "MediaReopenOffer.h"

#include "MediaFollower.h"
#include "MediaMenu.h"
#include "MprisDirectory.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QDBusConnection>
#include <QTimer>

namespace tavrinol {

MediaReopenOffer::MediaReopenOffer(TimedNoteDocument &document, MediaMenu &menu, QObject *parent)
    : QObject(parent), document_(document), menu_(menu)
{
    if (document_.isReading()) {
        // The header the window shows first may not be the note's: the track is looked for once
        // the whole file is in.
        connect(&document_, &TimedNoteDocument::readFinished, this,
                [this](const NoteFileRead &read) {
                    if (read.failure == FileReader::Failure::none)
                        start();
                });
        return;
    }
    // After the window has set up its status bar, which shows what is found.
    QTimer::singleShot(0, this, &MediaReopenOffer::start);
}

void MediaReopenOffer::start()
{
    const NoteEditorController &editor = document_.session().editor();
    const std::optional<std::uint16_t> followed = editor.followedMediaTrack();
    if (!followed || *followed >= editor.mediaTracks().size())
        return;
    const MediaTrack &track = editor.mediaTracks()[*followed];
    const QString location = QString::fromStdU16String(track.location);
    const QString title = QString::fromStdU16String(track.title);
    if (location.isEmpty())
        return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!MprisDirectory::unavailableReason(bus).isEmpty()) {
        offer({}, location, title);
        return;
    }
    auto *directory = new MprisDirectory(bus, this);
    connect(directory, &MprisDirectory::listed, this,
            [this, directory, location, title](const QList<MprisPlayerInfo> &players) {
                directory->deleteLater();
                offer(players, location, title);
            });
    directory->refresh();
}

void MediaReopenOffer::offer(const QList<MprisPlayerInfo> &players, const QString &location,
                             const QString &title)
{
    // A source chosen while the players were asked is the user's choice.
    if (menu_.follower().source())
        return;
    const QString named = title.isEmpty() ? location : title;
    for (const MprisPlayerInfo &player : players) {
        if (player.url != location)
            continue;
        if (document_.session().editor().stampMode() == StampMode::media) {
            // The follower says so once the player answers.
            menu_.followPlayer(QDBusConnection::sessionBus(), player.service);
            return;
        }
        emit notice(tr("%1 plays \u201c%2\u201d, which this note was taken against: Media \u2192 "
                       "Follow Player\u2026 follows it.")
                        .arg(player.identity, named));
        return;
    }
    emit notice(
        tr("This note was taken against \u201c%1\u201d, which no player plays now.").arg(named));
}

} // namespace tavrinol
