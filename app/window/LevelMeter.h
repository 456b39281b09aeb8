// LevelMeter: a small bar showing how loud the recorded sound is.
#pragma once

#include <QWidget>

namespace tavrinol {

/// A horizontal bar, filled in the palette's highlight colour to the share of the latest level
/// (0 to 1, on a decibel scale so speech fills about half of it), falling back slowly.
class LevelMeter final : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget *parent = nullptr);

    /// Shows \a level, the loudest sample of the latest buffer (0 to 1).
    void setLevel(double level);
    /// The share of the bar filled now, 0 to 1.
    double filled() const { return filled_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double filled_ = 0;
};

} // namespace tavrinol
