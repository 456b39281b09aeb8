// Icons: the toolbar's symbols, from the desktop's icon theme or drawn by the program.
#pragma once

#include <QIcon>

namespace tavrinol {

/// Each symbol is looked up in the freedesktop icon theme first; where the theme has none, a small
/// icon drawn here in the palette's text colour stands in, so the toolbar is never blank.
struct Icons {
    /// A stopwatch: the countdown timer.
    static QIcon timer();
    /// A clock face: the time of day.
    static QIcon clock();
    /// A film frame with a play mark: the position of the media the note follows.
    static QIcon media();
    /// A right-pointing triangle: start or resume.
    static QIcon play();
    /// Two bars: pause.
    static QIcon pause();
    /// A counter-clockwise arrow: reset.
    static QIcon reset();
    /// A check mark: just copied.
    static QIcon checkmark();
    /// Two stacked sheets: copy.
    static QIcon copy();
    /// Record: a filled red circle.
    static QIcon record();
    /// Stop: a square, shown by the record button while it records.
    static QIcon stop();
    /// The program's own icon: the theme's "tavrinol" (installed with the program), else the
    /// SVG built into the program. Drawing it needs Qt's SVG plugins (libqt6svg6).
    static QIcon application();
};

} // namespace tavrinol
