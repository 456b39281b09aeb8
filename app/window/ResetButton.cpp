// ResetButton: puts the note's timer back to its full duration, idle.
#include "ResetButton.h"

#include "ControlTexts.h"
#include "Icons.h"
#include "TimerResetCommand.h"

#include "tavrinol/TimerEngine.h"

namespace tavrinol {

// Hands each click to TimerResetCommand with the timer, the editor and the clock, and changes no
// timer state itself. Whether it can be clicked follows the timer's phase, through a connection
// made in the constructor.
ResetButton::ResetButton(TimerEngine &timer, NoteEditorController &editor,
                         std::shared_ptr<const Clock> clock, QWidget *parent)
    : QToolButton(parent), timer_(timer), editor_(editor), clock_(std::move(clock))
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setText(tr("Reset Timer"));
    setIcon(Icons::reset());
    setToolTip(ControlTexts::resetHelp());
    setAccessibleName(text());
    setAccessibleDescription(ControlTexts::resetHelp());
    connect(this, &QToolButton::clicked, this,
            [this] { TimerResetCommand::reset(timer_, editor_, clock_); });
    phaseConnection_ = timer_.phaseChanged.connect(
        [this](TimerEngine::Phase phase) { setEnabled(phase != TimerEngine::Phase::idle); });
    // The phase the timer already has counts too, so a button made while it is idle starts
    // disabled.
    setEnabled(timer_.phase() != TimerEngine::Phase::idle);
}

} // namespace tavrinol
