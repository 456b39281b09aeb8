// MediaStatusLabel: which player the note follows, what it plays, where and how fast.
#include "MediaStatusLabel.h"

#include "MediaFollower.h"
#include "MediaSource.h"

#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/CoreText.h"

#include <QTimer>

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
    // A long title is cut short so the toolbar keeps room for its other controls; the tooltip
    // holds it whole.
    const QString title =
        fontMetrics().elidedText(source_->trackTitle(), Qt::ElideRight, longestTitlePixels);
    const QString what = title.isEmpty()
                             ? source_->name()
                             : tr("%1: %2", "player: title").arg(source_->name(), title);
    QStringList parts;
    setToolTip(source_->trackTitle().isEmpty()
                   ? source_->name()
                   : tr("%1: %2", "player: title").arg(source_->name(), source_->trackTitle()));
    if (const auto position = source_->position())
        parts << CoreText::toQString(StampFormatter::string(*position, StampFormat::clock));
    if (source_->rate() != 1.0)
        parts << tr("%1×").arg(source_->rate());
    // Two lines, so the toolbar keeps its width: what plays, then where and how fast.
    setText(parts.isEmpty() ? what : what + QLatin1Char('\n') + parts.join(QStringLiteral(" · ")));
}

} // namespace tavrinol
