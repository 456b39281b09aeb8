// ResetButton: puts the note's timer back to its full duration, idle.
#pragma once

#include "tavrinol/Clock.h"
#include "tavrinol/Signal.h"

#include <QToolButton>

#include <memory>

namespace tavrinol {

class NoteEditorController;
class TimerEngine;

/// "Reset Timer", disabled while the timer is idle. The reset is a step of \a editor's undo
/// history (TimerResetCommand).
class ResetButton final : public QToolButton {
    Q_OBJECT
public:
    /// A button for \a timer, read with \a clock, whose resets go on \a editor's undo stack; the
    /// timer and the editor must outlive the button or delete it first.
    ResetButton(TimerEngine &timer, NoteEditorController &editor,
                std::shared_ptr<const Clock> clock, QWidget *parent = nullptr);

private:
    TimerEngine &timer_;
    NoteEditorController &editor_;
    std::shared_ptr<const Clock> clock_;
    Connection phaseConnection_;
};

} // namespace tavrinol
