// LevelMeter: the recording's level on a 60 dB scale.
#include "LevelMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavrinol {

namespace {

constexpr double floorDecibels = -60;
// Share of the bar a level may drop per update (about ten a second), so the bar does not flicker.
constexpr double fallPerUpdate = 0.08;

} // namespace

LevelMeter::LevelMeter(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Recording level"));
}

void LevelMeter::setLevel(double level)
{
    const double decibels = level > 0 ? 20 * std::log10(level) : floorDecibels;
    const double share = std::clamp(1 - decibels / floorDecibels, 0.0, 1.0);
    const double next = std::max(share, filled_ - fallPerUpdate);
    if (next == filled_)
        return;
    filled_ = next;
    update();
}

QSize LevelMeter::sizeHint() const
{
    return QSize(48, 8);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(bar);
    painter.fillRect(
        QRectF(bar.left() + 1, bar.top() + 1, (bar.width() - 2) * filled_, bar.height() - 2),
        palette().color(QPalette::Highlight));
}

} // namespace tavrinol
