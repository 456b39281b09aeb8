// VideoPanel: the attached video, in a panel beside the note's text.
#pragma once

#include "AttachedMediaSource.h"

#include <QDockWidget>
#include <QPointer>

class QAction;
class QMainWindow;
class QVideoWidget;

namespace tavrinol {

class MediaFollower;

/// A dock beside the text that shows the pictures of the media file the note follows. It shows
/// only while the followed source is an attached file holding video and "Show Video" is
/// checked; closing the panel unchecks it. Audio-only files and players show no panel (the
/// toolbar says what is followed). Resized by its splitter with the text, or moved to another
/// side of the window.
class VideoPanel final : public QDockWidget {
    Q_OBJECT
public:
    /// A panel docked on the right of \a window, showing what \a follower follows.
    VideoPanel(MediaFollower &follower, QMainWindow &window);

    /// Media → Show Video: checkable; enabled while there is a video to show.
    QAction *showVideoAction() const { return showVideo_; }
    /// The widget the pictures are drawn in, made when first asked for (a file is attached).
    QVideoWidget &videoWidget();
    /// True while the followed source is a file with pictures.
    bool hasVideo() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void follow();
    void showState();

    MediaFollower &follower_;
    QVideoWidget *video_ = nullptr;
    QAction *showVideo_;
    QPointer<AttachedMediaSource> source_;
    // The source whose pictures the panel shows.
    QPointer<AttachedMediaSource> shown_;
};

} // namespace tavrinol
