// MediaReopenOffer: on reopening a note that followed a player, finds that player's track again.
#pragma once

#include <QObject>
#include <QString>

namespace tavrinol {

class MediaMenu;
class TimedNoteDocument;
struct MprisPlayerInfo;

/// Once the note is read (at once, or when a note still loading in the background is in), looks
/// for the track its file says it followed (`media-followed`) among what the players on the
/// session bus play, without waiting on any of them. A note saved in media-position mode follows
/// the player that plays it again straight away; any other note is told, in the status bar, which
/// player plays it and that Media → Follow Player… follows it. When no player plays it, the status
/// bar says which track the note was taken against. Nothing happens for a note that followed
/// none, or when the user chose a source meanwhile.
class MediaReopenOffer final : public QObject {
    Q_OBJECT
public:
    /// For \a document's note, following through \a menu; both must outlive it.
    MediaReopenOffer(TimedNoteDocument &document, MediaMenu &menu, QObject *parent = nullptr);

signals:
    /// Something the status bar should say.
    void notice(const QString &message);

private:
    void start();
    void offer(const QList<MprisPlayerInfo> &players, const QString &location,
               const QString &title);

    TimedNoteDocument &document_;
    MediaMenu &menu_;
};

} // namespace tavrinol
