// CommandShortcuts: the key sequences of the note commands, shared by menus and tooltips.
#pragma once

#include <QCoreApplication>
#include <QKeySequence>
#include <QList>
#include <QString>

namespace tavrinol {

/// One place for the shortcuts of the timer and stamp commands, so that a tooltip always names
/// the key the menu really uses.
struct CommandShortcuts {
    Q_DECLARE_TR_FUNCTIONS(CommandShortcuts)

public:
    /// Start, pause or resume the timer: Ctrl+Shift+P.
    static QKeySequence toggleTimer() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P); }
    /// Reset the timer: Ctrl+Shift+R.
    static QKeySequence resetTimer() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R); }
    /// Open the duration panel from the keyboard: Ctrl+Shift+M.
    static QKeySequence setDuration() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M); }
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
    /// Stamp new lines with the followed media's position: Ctrl+Shift+O.
    static QKeySequence mediaPositionStamps()
    {
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    }
    /// The transcription keys, single function keys that text editing leaves alone: F8 plays or
    /// pauses the followed media, F7 and F9 step back and forward, Shift+F7 and Shift+F9 slow it
    /// down and speed it up.
    static QKeySequence mediaPlayPause() { return QKeySequence(Qt::Key_F8); }
    static QKeySequence mediaBack() { return QKeySequence(Qt::Key_F7); }
    static QKeySequence mediaForward() { return QKeySequence(Qt::Key_F9); }
    static QKeySequence mediaSlower() { return QKeySequence(Qt::SHIFT | Qt::Key_F7); }
    static QKeySequence mediaFaster() { return QKeySequence(Qt::SHIFT | Qt::Key_F9); }
    /// Show or hide the attached video beside the text: Ctrl+Alt+V (beside Ctrl+Alt+R and
    /// Ctrl+Alt+P of the recording; no text or standard key uses it).
    static QKeySequence showVideo() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V); }
    /// Export the note as text: Ctrl+E. On Linux keyboard schemes Ctrl+E is also the text's
    /// QKeySequence::MoveToEndOfLine, but the text view does not claim it before shortcuts, so
    /// the menu wins while the text has focus; End still moves to the end of the line.
    static QKeySequence exportAsText() { return QKeySequence(Qt::CTRL | Qt::Key_E); }
    /// Start or stop recording the note's sound: Ctrl+Alt+R. Not Ctrl+R, which editors use for
    /// Replace: a microphone must never start from a reflex learnt in another editor. No editor
    /// binds Ctrl+Alt+R to a text command, and the desktops leave it free.
    static QKeySequence toggleRecording() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R); }
    /// Replace…: Ctrl+H, and Ctrl+R as other editors have it.
    static QList<QKeySequence> replace()
    {
        return {QKeySequence(Qt::CTRL | Qt::Key_H), QKeySequence(Qt::CTRL | Qt::Key_R)};
    }
    /// Pause or resume the recording: Ctrl+Alt+P (no text or standard key uses it).
    static QKeySequence pauseRecording() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P); }
    /// Play the recording from the caret line: Ctrl+Shift+H ("hear"; Ctrl+Shift+L is Go to Time).
    static QKeySequence playFromHere() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H); }

    /// Search every note in a folder: Ctrl+Shift+F, beside the note's own Find (Ctrl+F).
    static QKeySequence findInNotes() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F); }

    /// Turn the caret's or the selected lines into action items, or back: Ctrl+Shift+I ("item";
    /// Ctrl+Shift+A is the desktops' Deselect).
    static QKeySequence markAsAction() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I); }
    /// Turn them into decisions, or back: Ctrl+Shift+K ("key decision"; Ctrl+Shift+D is the
    /// time-of-day stamps, Ctrl+Shift+E the input method's emoji picker).
    static QKeySequence markAsDecision() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K); }
    /// Tick their action items, or open them again: Ctrl+Shift+X (the "x" in "- [x]").
    static QKeySequence toggleDone() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X); }

    /// \a usual, the key the README promises and the menu shows, followed by whatever else the
    /// platform binds to \a key. Without a desktop platform theme (plain X11, a virtual display)
    /// some standard keys are empty (QKeySequence::SaveAs, Quit) or lack the usual key (Close is
    /// Ctrl+F4 alone), so the platform's list alone would leave items without their key.
    static QList<QKeySequence> standard(QKeySequence::StandardKey key, const QKeySequence &usual)
    {
        QList<QKeySequence> keys{usual};
        for (const QKeySequence &platformKey : QKeySequence::keyBindings(key))
            if (platformKey != usual)
                keys << platformKey;
        return keys;
    }

    /// \a text followed by the shortcut in parentheses, as the platform writes it:
    /// "Reset the timer (Ctrl+Shift+R)".
    static QString withShortcut(const QString &text, const QKeySequence &shortcut)
    {
        return tr("%1 (%2)", "a tooltip and the shortcut it names")
            .arg(text, shortcut.toString(QKeySequence::NativeText));
    }
};

} // namespace tavrinol
