// MediaClock: the toolbar's media part: the followed source, where it is, and its transport.
#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;

namespace tavrinol {

class MediaFollower;
class MediaSource;
class MediaStatusLabel;
class NoteEditorController;

/// Back, Play/Pause and Forward buttons beside the followed source's name, title, position and
/// rate (MediaStatusLabel), in a larger type, as the recording's player bar shows its player.
/// It stands in the toolbar's centre, before the countdown's controls, while the note stamps
/// media positions or follows a source; then the media position is the clock the note is
/// stamped with, and the countdown's controls stay beside it. In media-position mode with
/// nothing followed it says so and where to choose a source.
class MediaClock final : public QWidget {
    Q_OBJECT
public:
    /// A clock for \a follower and \a editor (both must outlive it).
    MediaClock(MediaFollower &follower, NoteEditorController &editor, QWidget *parent = nullptr);

    /// Makes a clock and puts it into \a toolBar before \a before (a widget of the toolbar).
    static MediaClock *addTo(QToolBar &toolBar, QWidget &before, MediaFollower &follower,
                             NoteEditorController &editor);

    /// The parts, for tests.
    MediaStatusLabel *statusLabel() const { return status_; }
    QToolButton *backButton() const { return back_; }
    QToolButton *playPauseButton() const { return playPause_; }
    QToolButton *forwardButton() const { return forward_; }
    /// The hint shown in media-position mode while nothing is followed.
    QLabel *hint() const { return hint_; }

private:
    void follow();
    void showState();
    /// Names Back and Forward with the step the preferences hold now (read from the settings
    /// file, so not at every change of the source).
    void showStep();

    MediaFollower &follower_;
    NoteEditorController &editor_;
    QPointer<MediaSource> source_;
    /// The toolbar's action for this widget, which shows and hides it there.
    QAction *toolBarAction_ = nullptr;
    QToolButton *back_;
    QToolButton *playPause_;
    QToolButton *forward_;
    MediaStatusLabel *status_;
    QLabel *hint_;
};

} // namespace tavrinol
