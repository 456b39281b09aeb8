// TimerResetCommand: a reset of a note's timer as a step of the window's undo history.
#pragma once

#include "tavrinol/Clock.h"
#include "tavrinol/TimerEngine.h"

#include <QCoreApplication>
#include <QUndoCommand>

#include <memory>
#include <optional>

namespace tavrinol {

class NoteEditorController;

/// Resetting a timer that has run throws away the meeting's time: the key for it is the one other
/// editors use for Reload, so it is pressed by habit. The reset therefore goes on the undo stack
/// beside the text's edits, and Undo gives the timer back as if it had never been reset: a
/// running timer runs on from where it would be now, so lines written after the Undo carry the
/// times they would have had; a paused one holds its time again. Redo resets it once more.
class TimerResetCommand final : public QUndoCommand {
    Q_DECLARE_TR_FUNCTIONS(TimerResetCommand)

public:
    /// Resets \a timer. When it has run (it is not idle) the reset is pushed as an undo step onto
    /// \a editor's stack (the window's while it has one), reading the time from \a clock, the clock
    /// the timer reads (the system clock when null); an idle timer is left alone and nothing is
    /// pushed.
    static void reset(TimerEngine &timer, NoteEditorController &editor,
                      std::shared_ptr<const Clock> clock);

    void redo() override;
    void undo() override;

private:
    TimerResetCommand(TimerEngine &timer, std::shared_ptr<const Clock> clock);

    // What the timer was just before the reset, and when it was reset.
    struct Before {
        TimerEngine::Phase phase;
        double duration;
        double remaining;
        Instant resetAt;
    };

    // Held weakly: the undo history may outlive the note's timer by a moment.
    std::weak_ptr<TimerEngine> timer_;
    std::shared_ptr<const Clock> clock_;
    std::optional<Before> before_;
};

} // namespace tavrinol
