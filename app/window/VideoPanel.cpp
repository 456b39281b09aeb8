// VideoPanel: the attached video, in a panel beside the note's text.
#include "VideoPanel.h"

#include "AttachedMediaSource.h"
#include "CommandShortcuts.h"
#include "MediaFollower.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QVideoWidget>

namespace tavrinol {

VideoPanel::VideoPanel(MediaFollower &follower, QMainWindow &window)
    : QDockWidget(tr("Video"), &window), follower_(follower),
      showVideo_(new QAction(tr("Show &Video"), this))
{
    setObjectName(QStringLiteral("videoPanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    // Its title buttons named in the program's words (Qt's own are not translated with it).
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (button->objectName() == QLatin1String("qt_dockwidget_closebutton")) {
            button->setAccessibleName(tr("Close"));
            button->setAccessibleDescription(tr("Hides the video"));
            button->setToolTip(tr("Hide the video"));
        } else if (button->objectName() == QLatin1String("qt_dockwidget_floatbutton")) {
            button->setAccessibleName(tr("Float"));
            button->setAccessibleDescription(tr("Undocks and re-attaches the video"));
        }
    }
    setVisible(false);
    window.addDockWidget(Qt::RightDockWidgetArea, this);
    // A 16:9 picture beside a text of the usual width.
    window.resizeDocks({this}, {360}, Qt::Horizontal);

    showVideo_->setCheckable(true);
    showVideo_->setChecked(true);
    showVideo_->setShortcut(CommandShortcuts::showVideo());
    connect(showVideo_, &QAction::toggled, this, [this] { showState(); });
    connect(&follower_, &MediaFollower::sourceChanged, this, [this] { follow(); });
    follow();
}

QVideoWidget &VideoPanel::videoWidget()
{
    // Made on first use: a note that never shows a video has no video window.
    if (!video_) {
        video_ = new QVideoWidget(this);
        video_->setAccessibleName(tr("Video"));
        video_->setMinimumSize(160, 90);
        setWidget(video_);
    }
    return *video_;
}

bool VideoPanel::hasVideo() const
{
    return source_ && source_->hasVideo();
}

void VideoPanel::follow()
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = qobject_cast<AttachedMediaSource *>(follower_.source());
    if (source_) {
        connect(source_, &AttachedMediaSource::hasVideoChanged, this, [this] { showState(); });
        setWindowTitle(source_->name());
    }
    showState();
}

void VideoPanel::showState()
{
    // Pictures go to the panel once the file is known to have them.
    if (hasVideo() && source_ != shown_) {
        shown_ = source_;
        source_->setVideoOutput(&videoWidget());
    }
    showVideo_->setEnabled(hasVideo());
    setVisible(hasVideo() && showVideo_->isChecked());
}

void VideoPanel::closeEvent(QCloseEvent *event)
{
    // Closed by its title button: shown again from the menu.
    showVideo_->setChecked(false);
    QDockWidget::closeEvent(event);
}

} // namespace tavrinol
