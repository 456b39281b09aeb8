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
    /// Paste lines with the stamps they were copied with: Ctrl+Shift+V.
    static QKeySequence pasteWithStamps() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V); }

    /// Check items of the stamp fields: Ctrl+1 hours, Ctrl+2 minutes, Ctrl+3 seconds, Ctrl+4
    /// tenths.
    static QKeySequence showHours() { return QKeySequence(Qt::CTRL | Qt::Key_1); }
    static QKeySequence showMinutes() { return QKeySequence(Qt::CTRL | Qt::Key_2); }
    static QKeySequence showSeconds() { return QKeySequence(Qt::CTRL | Qt::Key_3); }
    static QKeySequence showTenths() { return QKeySequence(Qt::CTRL | Qt::Key_4); }
    /// The exact-time preset: Ctrl+0.
    static QKeySequence exactTime() { return QKeySequence(Qt::CTRL | Qt::Key_0); }
    /// The minutes-only preset: Ctrl+9.
    static QKeySequence minutesOnly() { return QKeySequence(Qt::CTRL | Qt::Key_9); }
    /// Stamp new lines with the time left: Ctrl+Shift+T.
    static QKeySequence countdownStamps() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T); }
    /// Stamp new lines with the time of day: Ctrl+Shift+D.
    static QKeySequence timeOfDayStamps() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D); }
    /// Export the note as text: Ctrl+E. On Linux keyboard schemes Ctrl+E is also the text's
    /// QKeySequence::MoveToEndOfLine, but the text view does not claim it before shortcuts, so
    /// the menu wins while the text has focus; End still moves to the end of the line.
    static QKeySequence exportAsText() { return QKeySequence(Qt::CTRL | Qt::Key_E); }

    /// \a text followed by the shortcut in parentheses, as the platform writes it:
    /// "Reset the timer (Ctrl+Shift+R)".
    static QString withShortcut(const QString &text, const QKeySequence &shortcut)
    {
        return text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
               QLatin1Char(')');
    }
};

} // namespace tavrinol
