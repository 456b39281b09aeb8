// WindowPlacement: a note window's size and position, remembered per screen.
#pragma once

#include <QString>

class QScreen;
class QWidget;

namespace tavrinol {

/// Keeps the last closed note window's geometry in the settings file, one entry per screen (its
/// name and size), so a laptop on its own and at a desk each get their own window placement.
struct WindowPlacement {
    /// The settings key for \a screen.
    static QString keyFor(const QScreen *screen);
    /// Records \a window's geometry for the screen it is on.
    static void save(const QWidget &window);
    /// Gives \a window (not yet shown) the geometry recorded for the screen it will open on, if
    /// any. Returns true when a geometry was recorded.
    static bool restore(QWidget &window);
    /// Moves \a window (being shown) down and right while another shown window of its type
    /// stands exactly where it does.
    static void stepAside(QWidget &window);
};

} // namespace tavrinol
