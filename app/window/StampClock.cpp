// StampClock: the toolbar's centre: the timer controls, or the time of day in clock mode.
#include "StampClock.h"

#include "PlayPauseButton.h"
#include "ResetButton.h"
#include "TimerClock.h"
#include "WallClock.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QHBoxLayout>

namespace tavrinol {

StampClock::StampClock(NoteEditorController &editor, TimerEngine &timer,
                       std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent), editor_(editor), timerRow_(new QWidget(this)),
      playPause_(new PlayPauseButton(timer, timerRow_)),
      reset_(new ResetButton(timer, editor, clock, timerRow_)),
      timerClock_(new TimerClock(timer, timerRow_)),
      wallClock_(new WallClock(std::move(clock), this))
{
    auto *row = new QHBoxLayout(timerRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(playPause_);
    row->addWidget(reset_);
    row->addWidget(timerClock_);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(timerRow_);
    layout->addWidget(wallClock_);

    connect(&editor_, &NoteEditorController::stampModeChanged, this, [this] { showMode(); });
    showMode();
}

void StampClock::setShowsReset(bool showsReset)
{
    showsReset_ = showsReset;
    showMode();
}

void StampClock::showMode()
{
    const StampMode mode = editor_.stampMode();
    timerRow_->setVisible(mode != StampMode::clock);
    wallClock_->setVisible(mode == StampMode::clock);
    // Beside the media clock the countdown keeps play/pause and its time; Reset stays in the
    // Timer menu, with its key.
    reset_->setVisible(showsReset_ && mode != StampMode::media);
}

} // namespace tavrinol
