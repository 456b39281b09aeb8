// SecondaryText: the colour of text that says less than the main text, derived from the palette.
#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;

namespace tavrinol {

/// The "secondary" colour of idle and paused clocks, status texts and captions. Platform themes
/// do not all set QPalette::PlaceholderText (KDE's leaves it nearly black on a dark window), so
/// the colour is mixed from the palette's own text and background: as far towards the background
/// as it can go while it keeps a contrast of at least 4.5:1 against it.
struct SecondaryText {
    /// The least contrast against the background, as the usual accessibility guidelines ask.
    static constexpr double minimumContrast = 4.5;

    /// \a foreground in \a palette mixed towards \a background, readable on it.
    static QColor colour(const QPalette &palette,
                         QPalette::ColorRole foreground = QPalette::WindowText,
                         QPalette::ColorRole background = QPalette::Window);
    /// The contrast ratio of two colours, from 1 (equal) to 21 (black on white).
    static double contrast(const QColor &first, const QColor &second);
    /// Sets \a widget's window and button texts to the secondary colour of the application's
    /// palette, and again whenever that palette changes (the desktop turned dark, say).
    static void apply(QWidget *widget);
    /// Runs \a reapply whenever the application's palette changes, for as long as \a widget
    /// lives: colours mixed from the palette must be mixed again then.
    static void follow(QWidget *widget, std::function<void()> reapply);
};

} // namespace tavrinol
