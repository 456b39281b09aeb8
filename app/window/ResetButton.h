// ResetButton: puts the note's timer back to its full duration, idle.
#pragma once

#include "tavrinol/Signal.h"

#include <QToolButton>

namespace tavrinol {

class TimerEngine;

/// "Reset Timer", disabled while the timer is idle.
class ResetButton final : public QToolButton {
    Q_OBJECT
public:
    /// A button for \a timer, which must outlive it or delete it first.
    explicit ResetButton(TimerEngine &timer, QWidget *parent = nullptr);

private:
    TimerEngine &timer_;
    Connection phaseConnection_;
};

} // namespace tavrinol
