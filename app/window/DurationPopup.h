// DurationPopup: the popup that holds the duration panel below the timer clock.
#pragma once

#include <QFrame>
#include <QPointer>

namespace tavrinol {

class DurationEditor;
class TimerEngine;

/// A Qt::Popup around a DurationEditor for \a timer: a click outside closes it, as do Escape,
/// Return and Enter (every change has applied already). Shown, it puts the keyboard focus in the
/// hours stepper, so the duration can be set without the mouse; closed, it gives the focus back
/// to where it was (the text, say). Deletes itself when closed.
class DurationPopup final : public QFrame {
    Q_OBJECT
public:
    DurationPopup(TimerEngine &timer, QWidget *parent);

    /// The panel inside.
    DurationEditor *editor() const { return editor_; }
    /// Shows the popup centred below \a anchor, or below the top of \a anchor's window while
    /// \a anchor is hidden (the timer clock is, in time-of-day mode).
    void showBelow(QWidget *anchor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    DurationEditor *editor_;
    // Where the keys went before: they go there again when the popup closes.
    QPointer<QWidget> returnFocusTo_;
};

} // namespace tavrinol
