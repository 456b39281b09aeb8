// MediaClock: the toolbar's media part: the followed source, where it is, and its transport.
#include "MediaClock.h"

#include "CommandShortcuts.h"
#include "MediaFollower.h"
#include "MediaSource.h"
#include "MediaStatusLabel.h"
#include "PlaybackSettings.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace tavrinol {

namespace {

// Shows the followed source in the toolbar and passes transport clicks on to the follower, keeping
// no playback state of its own. A change of source reaches follow(), which moves the subscription
// to the new source and refreshes the whole widget. A change within the source refreshes the state
// alone, so the settings are not read for it. Visibility goes through the toolbar's action, which
// exists only once addTo() has inserted the widget.
QToolButton *transportButton(QWidget *parent, const char *themeIcon,
                             QStyle::StandardPixmap fallback)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(
        QIcon::fromTheme(QLatin1String(themeIcon), parent->style()->standardIcon(fallback)));
    // A click leaves the keys in the text, as the toolbar's other controls do.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Both texts go in through one two-argument arg() call, so a "%1" inside the command's own text is
// not taken for a placeholder.
QString withKey(const QString &text, const QKeySequence &key)
{
    return MediaClock::tr("%1 (%2)", "command (its key)")
        .arg(text, key.toString(QKeySequence::NativeText));
}

} // namespace

MediaClock::MediaClock(MediaFollower &follower, NoteEditorController &editor, QWidget *parent)
    : QWidget(parent), follower_(follower), editor_(editor),
      back_(transportButton(this, "media-seek-backward", QStyle::SP_MediaSeekBackward)),
      playPause_(transportButton(this, "media-playback-start", QStyle::SP_MediaPlay)),
      forward_(transportButton(this, "media-seek-forward", QStyle::SP_MediaSeekForward)),
      status_(new MediaStatusLabel(follower, this)), hint_(new QLabel(this))
{
    QFont bold = status_->font();
    bold.setWeight(QFont::DemiBold);
    status_->setFont(bold);
    status_->setContentsMargins(4, 0, 8, 0);
    hint_->setText(tr("No media followed"));
    hint_->setToolTip(tr("Choose a player in Media → Follow Player…"));
    hint_->setContentsMargins(4, 0, 8, 0);
    hint_->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(back_);
    layout->addWidget(playPause_);
    layout->addWidget(forward_);
    layout->addWidget(status_);
    layout->addWidget(hint_);

    connect(back_, &QToolButton::clicked, this, [this] { follower_.step(-1); });
    connect(forward_, &QToolButton::clicked, this, [this] { follower_.step(1); });
    connect(playPause_, &QToolButton::clicked, this, [this] { follower_.togglePlaying(); });
    connect(&follower_, &MediaFollower::sourceChanged, this, [this] { follow(); });
    // Visibility depends on the stamp mode as well as on the source; the step titles are read
    // afresh on the same occasion.
    connect(&editor_, &NoteEditorController::stampModeChanged, this, [this] {
        showState();
        showStep();
    });
    // A source may be followed already, and sourceChanged tells only of later ones.
    follow();
}

MediaClock *MediaClock::addTo(QToolBar &toolBar, QWidget &before, MediaFollower &follower,
                              NoteEditorController &editor)
{
    auto *clock = new MediaClock(follower, editor, &toolBar);
    QAction *at = nullptr;
    // When no action holds the given widget, the position stays null and insertWidget() appends
    // the clock at the end.
    for (QAction *action : toolBar.actions())
        if (toolBar.widgetForAction(action) == &before)
            at = action;
    // A widget in a toolbar is shown and hidden through its action there.
    clock->toolBarAction_ = toolBar.insertWidget(at, clock);
    // The constructor's own call ran before the action was known, so the visibility is first
    // applied here.
    clock->showState();
    return clock;
}

void MediaClock::follow()
{
    // The follower replaces its source before it emits sourceChanged, so the old one may be
    // deleted by now. The QPointer is then null and the connections are gone with the sender.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = follower_.source();
    if (source_)
        connect(source_, &MediaSource::changed, this, [this] { showState(); });
    showState();
    showStep();
}

void MediaClock::showState()
{
    const bool following = source_ != nullptr;
    // With a source followed the clock shows in whatever stamp mode; with none it shows only in
    // media mode, where the hint takes its place beside the greyed buttons.
    const bool shown = following || editor_.stampMode() == StampMode::media;
    if (toolBarAction_)
        toolBarAction_->setVisible(shown);
    hint_->setVisible(!following);
    for (QToolButton *button : {back_, playPause_, forward_})
        button->setEnabled(following);
    // The null test has to come first. A source that is unavailable gets the Play icon, whatever
    // it reports about playing.
    const bool playing = following && source_->isAvailable() && source_->isPlaying();
    playPause_->setIcon(playing ? QIcon::fromTheme(QStringLiteral("media-playback-pause"),
                                                   style()->standardIcon(QStyle::SP_MediaPause))
                                : QIcon::fromTheme(QStringLiteral("media-playback-start"),
                                                   style()->standardIcon(QStyle::SP_MediaPlay)));
    const QString toggle = playing ? tr("Pause the player") : tr("Play the player");
    playPause_->setAccessibleName(toggle);
    playPause_->setToolTip(withKey(toggle, CommandShortcuts::mediaPlayPause()));
}

void MediaClock::showStep()
{
    // Read once for both titles, so they agree. A double passed to arg() drops trailing zeros: 5.0
    // reads "5" and 2.5 reads "2.5".
    const double step = PlaybackSettings::step();
    back_->setAccessibleName(tr("Back %1 s").arg(step));
    back_->setToolTip(withKey(back_->accessibleName(), CommandShortcuts::mediaBack()));
    forward_->setAccessibleName(tr("Forward %1 s").arg(step));
    forward_->setToolTip(withKey(forward_->accessibleName(), CommandShortcuts::mediaForward()));
}

} // namespace tavrinol
