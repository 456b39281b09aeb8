// MediaMenu: the "Media" menu: following a desktop player and the transcription keys.
#pragma once

#include <QMenu>

#include <functional>

class QAction;
class QDBusConnection;

namespace tavrinol {

class MediaFollower;
class NoteEditorController;

/// "Follow Player…" (greyed out, with the reason as its tooltip, when there is no session bus),
/// "Stop Following", and the transcription keys, which act on the followed source and are
/// enabled while there is one. Following a player turns the note to media-position stamps.
class MediaMenu final : public QMenu {
    Q_OBJECT
public:
    /// A menu for \a follower, whose \a editor takes the stamp mode; both must outlive it.
    MediaMenu(MediaFollower &follower, NoteEditorController &editor, QWidget *parent = nullptr);

    /// Follows the player owning \a service on \a bus and turns to media-position stamps.
    void followPlayer(const QDBusConnection &bus, const QString &service);
    /// Follows the player on the session bus that \a name names (as `--follow-player NAME`
    /// takes it: see MprisDirectory::matchPlayer()); when none runs yet, the one that will own
    /// `org.mpris.MediaPlayer2.NAME`. Without a session bus the status bar says why.
    void followPlayerNamed(const QString &name);

    /// The follower the menu acts on.
    MediaFollower &follower() const { return follower_; }
    QAction *followPlayerAction() const { return followPlayer_; }
    QAction *stopFollowingAction() const { return stopFollowing_; }
    QAction *playPauseAction() const { return playPause_; }
    QAction *backAction() const { return back_; }
    QAction *forwardAction() const { return forward_; }
    QAction *slowerAction() const { return slower_; }
    QAction *fasterAction() const { return faster_; }
    QAction *seekToLineAction() const { return seekToLine_; }

private:
    void chooseAndFollow();
    void showState();
    /// Titles Back and Forward with the step the preferences hold now.
    void showStep();
    /// Greys out "Follow Player…" when no session bus can be reached, saying why.
    void checkBus();

    MediaFollower &follower_;
    NoteEditorController &editor_;
    QAction *followPlayer_;
    QAction *stopFollowing_;
    QAction *playPause_;
    QAction *back_;
    QAction *forward_;
    QAction *slower_;
    QAction *faster_;
    QAction *seekToLine_;
};

} // namespace tavrinol
