// StampClock: the toolbar's centre: the timer controls, or the time of day in clock mode.
#pragma once

#include <QWidget>

#include <memory>

namespace tavrinol {

class Clock;
class NoteEditorController;
class PlayPauseButton;
class ResetButton;
class TimerClock;
class TimerEngine;
class WallClock;

/// In countdown mode: play/pause, reset (only when `showsReset`) and the timer clock. In clock
/// mode: the time-of-day clock alone; the timer keeps its state and ticks unseen. In media mode:
/// play/pause and the timer clock, beside the media clock.
class StampClock final : public QWidget {
    Q_OBJECT
public:
    /// Controls for \a timer, switched by \a editor's stamp mode; the time of day is read from
    /// \a clock. \a editor and \a timer must outlive it or delete it first.
    StampClock(NoteEditorController &editor, TimerEngine &timer, std::shared_ptr<const Clock> clock,
               QWidget *parent = nullptr);

    /// Shows the reset button (in countdown mode, not in media mode) when \a showsReset.
    void setShowsReset(bool showsReset);
    /// The parts, for the window's tests.
    PlayPauseButton *playPauseButton() const { return playPause_; }
    ResetButton *resetButton() const { return reset_; }
    TimerClock *timerClock() const { return timerClock_; }
    WallClock *wallClock() const { return wallClock_; }

private:
    void showMode();

    NoteEditorController &editor_;
    QWidget *timerRow_;
    PlayPauseButton *playPause_;
    ResetButton *reset_;
    TimerClock *timerClock_;
    WallClock *wallClock_;
    bool showsReset_ = false;
};

} // namespace tavrinol
