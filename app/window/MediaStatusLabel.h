// MediaStatusLabel: which player the note follows, what it plays, where and how fast.
#pragma once

#include <QLabel>
#include <QPointer>

class QAction;
class QTimer;
class QToolBar;

namespace tavrinol {

class MediaFollower;
class MediaSource;

/// "mpv: Lecture 3" over "00:12:34 · 1.25×" while a source is followed, "mpv is not running" while
/// it is gone, hidden while nothing is followed. The position moves on four times a second
/// while the source plays; paused or gone, nothing ticks.
class MediaStatusLabel final : public QLabel {
    Q_OBJECT
public:
    /// A label for \a follower, which must outlive it.
    explicit MediaStatusLabel(MediaFollower &follower, QWidget *parent = nullptr);

    /// The widest a track's title is shown; a longer one is cut short with an ellipsis.
    static constexpr int longestTitlePixels = 90;

private:
    void follow();
    void showSource();

    MediaFollower &follower_;
    QPointer<MediaSource> source_;
    QTimer *tick_;
};

} // namespace tavrinol
