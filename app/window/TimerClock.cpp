// TimerClock: the countdown shown in the toolbar; pressing it opens the duration panel.
#include "TimerClock.h"

#include "ControlTexts.h"
#include "DurationPopup.h"
#include "Icons.h"
#include "LiveToolTip.h"
#include "SecondaryText.h"

#include "tavrinol/StampFormatter.h"
#include "tavrinol/TimerEngine.h"

#include <QApplication>

namespace tavrinol {

namespace {

// The palette has no colour for "late"; this red is picked to stay readable on both a light and
// a dark window background.
QColor overtimeColour(const QPalette &palette)
{
    const bool darkWindow = palette.color(QPalette::Window).lightness() < 128;
    return QColor::fromHsl(0, 200, darkWindow ? 150 : 100);
}

} // namespace

TimerClock::TimerClock(TimerEngine &timer, QWidget *parent) : QToolButton(parent), timer_(timer)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(Icons::timer());
    setIconSize(QSize(20, 20));
    connect(this, &QToolButton::clicked, this, [this] { openDurationEditor(); });
    // The clock shows whole seconds: the timer need not wake for anything finer.
    timer_.setTickResolution(std::chrono::seconds(1));
    remainingConnection_ = timer_.remainingChanged.connect([this](double) { showRemaining(); });
    phaseConnection_ = timer_.phaseChanged.connect([this](TimerEngine::Phase) { showPhase(); });
    showRemaining();
    showPhase();
    // The colours are mixed from the application's palette; follow it when it changes.
    SecondaryText::follow(this, [this] { showPhase(); });
}

DurationEditor *TimerClock::durationEditor() const
{
    return popup_ ? popup_->editor() : nullptr;
}

void TimerClock::openDurationEditor()
{
    if (popup_)
        return;
    auto *popup = new DurationPopup(timer_, this);
    popup_ = popup;
    popup->showBelow(this);
}

void TimerClock::showRemaining()
{
    setText(
        QString::fromStdU16String(StampFormatter::string(timer_.remaining(), StampFormat::clock)));
    setAccessibleName(ControlTexts::timerClockName(timer_.remaining()));
}

void TimerClock::showPhase()
{
    const TimerEngine::Phase phase = timer_.phase();
    LiveToolTip::set(this, ControlTexts::timerClockHelp(phase));
    setAccessibleDescription(ControlTexts::timerClockHelp(phase));
    QPalette colours = QApplication::palette(this);
    QColor text = colours.color(QPalette::ButtonText);
    if (phase == TimerEngine::Phase::idle || phase == TimerEngine::Phase::paused)
        text = SecondaryText::colour(colours, QPalette::ButtonText);
    else if (phase == TimerEngine::Phase::overtime)
        text = overtimeColour(colours);
    colours.setColor(QPalette::ButtonText, text);
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

} // namespace tavrinol
