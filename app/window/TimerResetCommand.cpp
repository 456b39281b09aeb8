// TimerResetCommand: a reset of a note's timer as a step of the window's undo history.
#include "TimerResetCommand.h"

#include "tavrinol/SystemClock.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QUndoStack>

namespace tavrinol {

void TimerResetCommand::reset(TimerEngine &timer, NoteEditorController &editor,
                              std::shared_ptr<const Clock> clock)
{
    if (timer.phase() == TimerEngine::Phase::idle)
        return;
    // push() runs redo(), which resets.
    editor.undoStack()->push(new TimerResetCommand(timer, std::move(clock)));
}

TimerResetCommand::TimerResetCommand(TimerEngine &timer, std::shared_ptr<const Clock> clock)
    : QUndoCommand(tr("Reset Timer")), timer_(timer.shared_from_this()),
      clock_(clock ? std::move(clock) : SystemClock::shared())
{}

void TimerResetCommand::redo()
{
    const std::shared_ptr<TimerEngine> timer = timer_.lock();
    if (!timer)
        return;
    const std::optional<double> remaining = timer->exactRemaining();
    if (remaining)
        before_ = Before{timer->phase(), timer->duration(), *remaining, clock_->now()};
    else
        before_.reset();
    timer->reset();
}

void TimerResetCommand::undo()
{
    const std::shared_ptr<TimerEngine> timer = timer_.lock();
    if (!timer || !before_)
        return;
    if (before_->phase == TimerEngine::Phase::paused) {
        timer->restore(before_->duration, before_->remaining);
        return;
    }
    // A running timer went on counting while it was reset: the time since then is gone from it.
    const double since = std::chrono::duration<double>(clock_->now() - before_->resetAt).count();
    timer->restore(before_->duration, before_->remaining - since);
    timer->resume();
}

} // namespace tavrinol
