// ResetButton: puts the note's timer back to its full duration, idle.
#include "ResetButton.h"

#include "ControlTexts.h"
#include "Icons.h"

#include "tavrinol/TimerEngine.h"

namespace tavrinol {

// A click resets the timer, and the timer's phase alone decides whether the button is enabled. The
// signal keeps that current, while the constructor's last line applies the phase the timer already
// has.
ResetButton::ResetButton(TimerEngine &timer, QWidget *parent) : QToolButton(parent), timer_(timer)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setText(tr("Reset Timer"));
    setIcon(Icons::reset());
    setToolTip(ControlTexts::resetHelp());
    // Copies the button's text, so it must come after setText().
    setAccessibleName(text());
    setAccessibleDescription(ControlTexts::resetHelp());
    connect(this, &QToolButton::clicked, this, [this] { timer_.reset(); });
    phaseConnection_ = timer_.phaseChanged.connect(
        [this](TimerEngine::Phase phase) { setEnabled(phase != TimerEngine::Phase::idle); });
    setEnabled(timer_.phase() != TimerEngine::Phase::idle);
}

} // namespace tavrinol
