// MediaMenu: the "Media" menu: following a desktop player and the transcription keys.
#include "MediaMenu.h"

#include "CommandShortcuts.h"
#include "FollowPlayerDialog.h"
#include "MediaFollower.h"
#include "MediaSource.h"
#include "MprisDirectory.h"
#include "MprisPlayer.h"
#include "PlaybackSettings.h"
#include "ShortcutsDialog.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QDBusConnection>

namespace tavrinol {

// Builds the Media menu and turns its commands into calls on the follower. A player chosen in the
// dialog and one given by name both end in followPlayer(), which hands the follower a new source
// and then switches the editor to media stamps. The follower answers with sourceChanged, on which
// showState() enables or greys out the commands that need a source. The constructor calls
// showState() last, because it walks over actions that must exist by then.
MediaMenu::MediaMenu(MediaFollower &follower, NoteEditorController &editor, QWidget *parent)
    : QMenu(tr("&Media"), parent), follower_(follower), editor_(editor)
{
    // QMenu does not show its actions' tooltips by default, and the reason for a greyed-out Follow
    // Player is given in one.
    setToolTipsVisible(true);
    const auto add = [this](const QString &title, const QKeySequence &shortcut, auto act) {
        QAction *action = addAction(title);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, act);
        return action;
    };
    followPlayer_ = add(tr("&Follow Player…"), QKeySequence(), [this] { chooseAndFollow(); });
    stopFollowing_ =
        add(tr("&Stop Following"), QKeySequence(), [this] { follower_.follow(nullptr); });
    addSeparator();
    playPause_ = add(tr("&Play/Pause"), CommandShortcuts::mediaPlayPause(),
                     [this] { follower_.togglePlaying(); });
    // Back and Forward start without a title; showStep() sets both, so it can run only once the
    // two actions exist.
    back_ = add(QString(), CommandShortcuts::mediaBack(), [this] { follower_.step(-1); });
    forward_ = add(QString(), CommandShortcuts::mediaForward(), [this] { follower_.step(1); });
    // Named apart from their titles, which carry the step and change with the preferences.
    ShortcutsDialog::nameCommand(*back_, tr("Media Back by a Step"));
    ShortcutsDialog::nameCommand(*forward_, tr("Media Forward by a Step"));
    showStep();
    slower_ =
        add(tr("S&lower"), CommandShortcuts::mediaSlower(), [this] { follower_.changeRate(-1); });
    faster_ =
        add(tr("F&aster"), CommandShortcuts::mediaFaster(), [this] { follower_.changeRate(1); });
    addSeparator();
    seekToLine_ = add(tr("See&k Player to Line"), QKeySequence(), [this] {
        // playLine() also returns false when nothing is followed, but this action is disabled
        // then, so the notice can speak of the line alone.
        if (!follower_.playLine(editor_.caretLine(), PlaybackSettings::lead()))
            emit follower_.notice(tr("The line has no media stamp."));
    });
    connect(&follower_, &MediaFollower::sourceChanged, this, [this] { showState(); });
    // The bus is looked for only when the menu opens: a window that never follows a player
    // never connects to it.
    connect(this, &QMenu::aboutToShow, this, [this] {
        checkBus();
        // Picks up a step changed in the preferences since the menu was last open.
        showStep();
    });
    showState();
}

void MediaMenu::showStep()
{
    const double step = PlaybackSettings::step();
    back_->setText(tr("&Back %1 s").arg(step));
    forward_->setText(tr("F&orward %1 s").arg(step));
}

void MediaMenu::checkBus()
{
    const QString reason = MprisDirectory::unavailableReason(QDBusConnection::sessionBus());
    // An empty reason means the bus can be used. The test runs at each opening, so the command
    // comes back once the bus does.
    followPlayer_->setEnabled(reason.isEmpty());
    followPlayer_->setToolTip(reason.isEmpty() ? tr("Stamp new lines with a player's position")
                                               : reason);
}

void MediaMenu::showState()
{
    MediaSource *source = follower_.source();
    for (QAction *action :
         {stopFollowing_, playPause_, back_, forward_, slower_, faster_, seekToLine_})
        action->setEnabled(source != nullptr);
    stopFollowing_->setText(source ? tr("&Stop Following %1").arg(source->name())
                                   : tr("&Stop Following"));
    // Runs once for each source followed, and the connection ends when that source is deleted, so
    // none pile up.
    if (source)
        connect(source, &MediaSource::changed, this, [this, source] {
            // Keeps a source that has been replaced from writing its name over that of the present
            // one.
            if (follower_.source() == source)
                stopFollowing_->setText(tr("&Stop Following %1").arg(source->name()));
        });
}

void MediaMenu::followPlayer(const QDBusConnection &bus, const QString &service)
{
    // The source is set before the mode, so whoever hears of the mode change already finds a
    // source followed. The follower owns the new player and lets the former source go.
    follower_.follow(std::make_unique<MprisPlayer>(bus, service));
    editor_.setStampMode(StampMode::media);
}

void MediaMenu::followPlayerNamed(const QString &name)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (const QString reason = MprisDirectory::unavailableReason(bus); !reason.isEmpty()) {
        emit follower_.notice(reason);
        return;
    }
    // Made for a single lookup; the menu as parent deletes it if no answer comes.
    auto *directory = new MprisDirectory(bus, this);
    connect(directory, &MprisDirectory::listed, this,
            [this, directory, bus, name](const QList<MprisPlayerInfo> &players) {
                // Deleted later rather than at once, because its own signal is still being
                // delivered here.
                directory->deleteLater();
                QStringList services;
                for (const MprisPlayerInfo &player : players)
                    services << player.service;
                const std::optional<QString> match = MprisDirectory::matchPlayer(services, name);
                // Without a match the service name is built from the given one: "vlc" becomes
                // "org.mpris.MediaPlayer2.vlc". It is followed although no such player was listed.
                followPlayer(bus, match.value_or(QStringLiteral("org.mpris.MediaPlayer2.") + name));
                if (!match)
                    emit follower_.notice(tr("No player named %1 runs yet: new lines get a media "
                                             "stamp once it starts.")
                                              .arg(name));
            });
    // Called after the connection is made, so that an answer arriving during the call is not
    // missed.
    directory->refresh();
}

void MediaMenu::chooseAndFollow()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    auto *dialog = new FollowPlayerDialog(bus, parentWidget());
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The choice is read while the dialog still exists; the bus handle is captured by value
    // because this function has returned by then.
    connect(dialog, &QDialog::accepted, this, [this, dialog, bus] {
        const QString service = dialog->chosenService();
        // Accepting with nothing chosen leaves the present source and the stamp mode as they are.
        if (!service.isEmpty())
            followPlayer(bus, service);
    });
    dialog->open();
}

} // namespace tavrinol
