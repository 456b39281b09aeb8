// WallClock: the live time of day shown in the toolbar while lines are stamped with it.
#include "WallClock.h"

#include "ControlTexts.h"
#include "Icons.h"

#include "tavrinol/Calendar.h"
#include "tavrinol/Clock.h"
#include "tavrinol/StampFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace tavrinol {

// Shows the time read from clock_ and renews it every second while the widget is visible.
// showEvent() starts a chain in which each timeout refreshes the text and arms the single-shot
// timer again; hideEvent() breaks it. Each delay is worked out afresh from the clock, so late
// timeouts do not add up.
WallClock::WallClock(std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent), clock_(std::move(clock)), time_(new QLabel(this)), ticker_(new QTimer(this))
{
    setToolTip(ControlTexts::wallClockHelp());
    setAccessibleDescription(ControlTexts::wallClockHelp());
    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::clock().pixmap(20, 20));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(6);
    layout->addWidget(symbol);
    layout->addWidget(time_);
    ticker_->setSingleShot(true);
    // A coarse timer may be off by 5 percent, about 50 ms here; firing early would draw the old
    // second again.
    ticker_->setTimerType(Qt::PreciseTimer);
    connect(ticker_, &QTimer::timeout, this, [this] {
        refresh();
        armTicker();
    });
    refresh();
}

void WallClock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The text stood still while the widget was hidden.
    refresh();
    armTicker();
}

void WallClock::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ticker_->stop();
}

std::optional<std::chrono::milliseconds> WallClock::nextRefresh() const
{
    // Empty while hidden, when no refresh is due.
    if (!ticker_->isActive())
        return std::nullopt;
    return ticker_->remainingTimeAsDuration();
}

void WallClock::armTicker()
{
    // A millisecond into the next second, so that the second shown has moved on.
    const auto sinceSecond =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now().time_since_epoch()) %
        std::chrono::seconds(1);
    // At 300 ms past a second the wait is 1000 - 300 + 1 = 701 ms; exactly on a second it is 1001
    // ms.
    ticker_->start(std::chrono::seconds(1) - sinceSecond + std::chrono::milliseconds(1));
}

QString WallClock::timeText() const
{
    return time_->text();
}

void WallClock::refresh()
{
    time_->setText(QString::fromStdU16String(
        StampFormatter::clockString(clock_->now(), StampFormat::clock, Calendar::current())));
    setAccessibleName(tr("Time of day, %1").arg(time_->text()));
}

} // namespace tavrinol
