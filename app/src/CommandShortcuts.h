// CommandShortcuts: the key sequences of the note commands, shared by menus and tooltips.
#pragma once

#include <QKeySequence>
#include <QString>

namespace tavrinol {

/// One place for the shortcuts of the timer and stamp commands, so that a tooltip always names
/// the key the menu really uses.
struct CommandShortcuts {
    /// Start, pause or resume the timer: Ctrl+Shift+P.
    static QKeySequence toggleTimer() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P); }
    /// Reset the timer: Ctrl+Shift+R.
    static QKeySequence resetTimer() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R); }
    /// Copy the selection with its stamps: Ctrl+Shift+C.
    static QKeySequence copyWithTimestamps()
    {
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    }

    /// \a text followed by the shortcut in parentheses, as the platform writes it:
    /// "Reset the timer (Ctrl+Shift+R)".
    static QString withShortcut(const QString &text, const QKeySequence &shortcut)
    {
        return text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
               QLatin1Char(')');
    }
};

} // namespace tavrinol
