// LiveToolTip: setting a tooltip that changes while it may be on screen.
#include "LiveToolTip.h"

#include <QToolTip>
#include <QWidget>

namespace tavrinol {

void LiveToolTip::set(QWidget *widget, const QString &text)
{
    const QString previous = widget->toolTip();
    widget->setToolTip(text);
    if (previous == text || previous.isEmpty() || !QToolTip::isVisible() ||
        QToolTip::text() != previous)
        return;
    // Shown again where it stands, for the same widget, so it closes as it would have.
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QToolTip::showText(at, text, widget);
}

} // namespace tavrinol
