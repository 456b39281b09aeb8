// PlayPauseButton: starts, pauses and resumes the note's timer.
#include "PlayPauseButton.h"

#include "ControlTexts.h"
#include "Icons.h"
#include "LiveToolTip.h"

#include "tavrinol/TimerEngine.h"

namespace tavrinol {

// A click only asks the timer to toggle. The face is redrawn from the timer's phaseChanged signal,
// so a phase change made elsewhere shows here as well, and the constructor draws it once for the
// time before the first signal.
PlayPauseButton::PlayPauseButton(TimerEngine &timer, QWidget *parent)
    : QToolButton(parent), timer_(timer)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, [this] { timer_.toggle(); });
    phaseConnection_ = timer_.phaseChanged.connect([this](TimerEngine::Phase) { showPhase(); });
    showPhase();
}

// Reads the phase from the timer instead of taking it as an argument, so the constructor can call
// it too.
void PlayPauseButton::showPhase()
{
    const TimerEngine::Phase phase = timer_.phase();
    setText(ControlTexts::playPauseTitle(phase));
    setIcon(TimerEngine::isActive(phase) ? Icons::pause() : Icons::play());
    LiveToolTip::set(this, ControlTexts::playPauseHelp(phase));
    setAccessibleName(ControlTexts::playPauseTitle(phase));
    setAccessibleDescription(ControlTexts::playPauseHelp(phase));
}

} // namespace tavrinol
