// LiveToolTip: setting a tooltip that changes while it may be on screen.
#pragma once

#include <QString>

class QWidget;

namespace tavrinol {

/// Qt takes a new tooltip text only the next time the tooltip opens: one on screen keeps saying
/// what no longer holds ("Over the planned time…" after Reset). This sets the text and, when
/// the tooltip on screen shows the widget's previous text, shows the new one in its place.
struct LiveToolTip {
    static void set(QWidget *widget, const QString &text);
};

} // namespace tavrinol
