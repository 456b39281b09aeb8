// WallClock: the live time of day shown in the toolbar while lines are stamped with it.
#pragma once

#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace tavrinol {

class Clock;

/// A clock symbol and the time of day in hours, minutes and seconds, refreshed as each second
/// begins while the clock is shown, and not at all while it is hidden.
class WallClock final : public QWidget {
    Q_OBJECT
public:
    /// A clock reading \a clock; it starts counting at once.
    explicit WallClock(std::shared_ptr<const Clock> clock, QWidget *parent = nullptr);

    /// The time text shown now, e.g. "09:15:02".
    QString timeText() const;
    /// Reads the clock again and shows its time.
    void refresh();
    /// How long until the next refresh is due; nothing while none is (the clock is hidden).
    std::optional<std::chrono::milliseconds> nextRefresh() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Waits for the start of the next second of the clock.
    void armTicker();

    std::shared_ptr<const Clock> clock_;
    QLabel *time_;
    QTimer *ticker_;
};

} // namespace tavrinol
