// DurationPopup: the popup that holds the duration panel below the timer clock.
#include "DurationPopup.h"

#include "DurationEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrinol {

// Wraps a DurationEditor in a popup frame and looks after its place and the keyboard focus.
// showBelow() is the way to open it, since it positions the popup and notes the focused widget
// before showing it. hideEvent() then hands the focus back.
DurationPopup::DurationPopup(TimerEngine &timer, QWidget *parent)
    : QFrame(parent, Qt::Popup), editor_(new DurationEditor(timer, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    setFocusProxy(editor_->hoursStepper());
}

void DurationPopup::showBelow(QWidget *anchor)
{
    // The size must be settled first, because the centring below uses width().
    adjustSize();
    QPoint below;
    if (anchor->isVisible()) {
        // Centres the popup: under an anchor 100 wide, a popup 440 wide starts at 50 - 220 = -170
        // from the anchor's left edge.
        below = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height()));
    } else {
        const QWidget *window = anchor->window();
        below = window->mapToGlobal(QPoint(window->width() / 2 - width() / 2, 0));
    }
    move(below);
    // Read before show(), after which the focus moves into the popup.
    returnFocusTo_ = QApplication::focusWidget();
    show();
    editor_->hoursStepper()->setFocus(Qt::PopupFocusReason);
    editor_->hoursStepper()->selectAll();
}

void DurationPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Null if nothing had the focus or that widget has since been deleted.
    if (returnFocusTo_) {
        returnFocusTo_->activateWindow();
        returnFocusTo_->setFocus(Qt::PopupFocusReason);
    }
}

void DurationPopup::keyPressEvent(QKeyEvent *event)
{
    // The steppers pass Return on once they have taken the typed value in.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        event->accept();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace tavrinol
