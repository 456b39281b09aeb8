// TimerClock: the countdown shown in the toolbar; pressing it opens the duration panel.
#pragma once

#include "tavrinol/Signal.h"

#include <QPointer>
#include <QToolButton>

namespace tavrinol {

class DurationEditor;
class DurationPopup;
class TimerEngine;

/// The timer's time left in hours, minutes and seconds ("-00:01:05" in overtime, in red), its
/// colour and tooltip following the phase. A press opens a DurationEditor in a popup below it.
class TimerClock final : public QToolButton {
    Q_OBJECT
public:
    /// A clock for \a timer, which must outlive it or delete it first.
    explicit TimerClock(TimerEngine &timer, QWidget *parent = nullptr);

    /// True while the duration panel is open.
    bool isSettingDuration() const { return !popup_.isNull(); }
    /// The open duration panel, or null.
    DurationEditor *durationEditor() const;
    /// Opens the duration panel below the clock, the keyboard focus in its hours stepper (does
    /// nothing while it is open).
    void openDurationEditor();

private:
    void showRemaining();
    void showPhase();

    TimerEngine &timer_;
    QPointer<DurationPopup> popup_;
    Connection remainingConnection_;
    Connection phaseConnection_;
};

} // namespace tavrinol
