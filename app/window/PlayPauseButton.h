// PlayPauseButton: starts, pauses and resumes the note's timer.
#pragma once

#include "tavrinol/Signal.h"

#include <QToolButton>

namespace tavrinol {

class TimerEngine;

/// "Pause Timer" while the timer runs or is in overtime, "Start Timer" otherwise (a paused timer
/// is resumed by it); pressing it toggles the timer.
class PlayPauseButton final : public QToolButton {
    Q_OBJECT
public:
    /// A button for \a timer, which must outlive it or delete it first.
    explicit PlayPauseButton(TimerEngine &timer, QWidget *parent = nullptr);

private:
    void showPhase();

    TimerEngine &timer_;
    Connection phaseConnection_;
};

} // namespace tavrinol
