// MediaStatusLabel: which player the note follows, what it plays, where and how fast.
#include "MediaStatusLabel.h"

#include "MediaFollower.h"
#include "MediaSource.h"

#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/CoreText.h"

#include <QAction>
#include <QTimer>
#include <QToolBar>

namespace tavrinol {

MediaStatusLabel::MediaStatusLabel(MediaFollower &follower, QWidget *parent)
    : QLabel(parent), follower_(follower), tick_(new QTimer(this))
{
    setTextFormat(Qt::PlainText);
    tick_->setInterval(250);
    connect(tick_, &QTimer::timeout, this, [this] { showSource(); });
    connect(&follower_, &MediaFollower::sourceChanged, this, [this] { follow(); });
    follow();
}

MediaStatusLabel *MediaStatusLabel::addTo(QToolBar &toolBar, MediaFollower &follower)
{
    auto *label = new MediaStatusLabel(follower, &toolBar);
    label->action_ = toolBar.addWidget(label);
    label->showSource();
    return label;
}

void MediaStatusLabel::follow()
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = follower_.source();
    if (source_)
        connect(source_, &MediaSource::changed, this, [this] { showSource(); });
    showSource();
}

void MediaStatusLabel::showSource()
{
    if (action_)
        action_->setVisible(source_ != nullptr);
    else
        setVisible(source_ != nullptr);
    if (!source_) {
        tick_->stop();
        return;
    }
    const bool moving = source_->isAvailable() && source_->isPlaying();
    if (moving != tick_->isActive())
        moving ? tick_->start() : tick_->stop();
    if (!source_->isAvailable()) {
        setText(tr("%1 is not running").arg(source_->name()));
        return;
    }
    QStringList parts;
    parts << (source_->trackTitle().isEmpty()
                  ? source_->name()
                  : tr("%1: %2", "player: title").arg(source_->name(), source_->trackTitle()));
    if (const auto position = source_->position())
        parts << CoreText::toQString(StampFormatter::string(*position, StampFormat::clock));
    if (source_->rate() != 1.0)
        parts << tr("%1×").arg(source_->rate());
    setText(parts.join(QStringLiteral(" · ")));
}

} // namespace tavrinol
