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

/// "mpv: Lecture 3 · 00:12:34 · 1.25×" while a source is followed, "mpv is not running" while
/// it is gone, hidden while nothing is followed. The position moves on four times a second
/// while the source plays; paused or gone, nothing ticks.
class MediaStatusLabel final : public QLabel {
    Q_OBJECT
public:
    /// A label for \a follower, which must outlive it.
    explicit MediaStatusLabel(MediaFollower &follower, QWidget *parent = nullptr);

    /// A label for \a follower at the end of \a toolBar. A toolbar lays out only the widgets
    /// whose action is visible (a widget hidden by itself keeps its place unset and is drawn
    /// over the first item when shown), so the label shows and hides through its action.
    static MediaStatusLabel *addTo(QToolBar &toolBar, MediaFollower &follower);

private:
    void follow();
    void showSource();

    MediaFollower &follower_;
    QPointer<MediaSource> source_;
    QTimer *tick_;
    QPointer<QAction> action_;
};

} // namespace tavrinol
