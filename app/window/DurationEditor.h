// DurationEditor: the panel that sets the timer's duration from presets or three steppers.
#pragma once

#include "tavrinol/Signal.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tavrinol {

class TimerEngine;

/// Presets from "15m" to "2h" and steppers for hours, minutes and seconds. Every change applies
/// at once (a running timer moves its deadline by the difference); there is no confirm button.
class DurationEditor final : public QWidget {
    Q_OBJECT
public:
    /// A panel for \a timer, which must outlive it or delete it first. Its steppers show 1, 0, 0
    /// until it is shown or syncFromTimer() runs.
    explicit DurationEditor(TimerEngine &timer, QWidget *parent = nullptr);

    /// Puts the timer's duration (rounded to whole seconds) into the steppers, then applies them
    /// if that changed any of them.
    void syncFromTimer();

    /// The steppers and the preset buttons, for the window's tests and for keyboard focus.
    QSpinBox *hoursStepper() const { return hours_; }
    QSpinBox *minutesStepper() const { return minutes_; }
    QSpinBox *secondsStepper() const { return seconds_; }
    QPushButton *presetButton(const QString &label) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyDuration();
    void showPhase();

    TimerEngine &timer_;
    QSpinBox *hours_;
    QSpinBox *minutes_;
    QSpinBox *seconds_;
    QLabel *shiftNote_;
    Connection phaseConnection_;
};

} // namespace tavrinol
