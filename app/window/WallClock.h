// WallClock: the live time of day shown in the toolbar while lines are stamped with it.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

namespace tavrinol {

class Clock;

/// A clock symbol and the time of day in hours, minutes and seconds, refreshed every second.
class WallClock final : public QWidget {
    Q_OBJECT
public:
    /// A clock reading \a clock; it starts counting at once.
    explicit WallClock(std::shared_ptr<const Clock> clock, QWidget *parent = nullptr);

    /// The time text shown now, e.g. "09:15:02".
    QString timeText() const;
    /// Reads the clock again and shows its time.
    void refresh();

private:
    std::shared_ptr<const Clock> clock_;
    QLabel *time_;
    QTimer *ticker_;
};

} // namespace tavrinol
