// ControlTexts: the words of the status bar, the toolbar's tooltips and the detail menu.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"
#include "tavrinol/TimerEngine.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavrinol {

/// Pure functions from editor and timer state to the texts the window shows, kept apart from the
/// widgets so that every text can be checked without building a window.
struct ControlTexts {
    Q_DECLARE_TR_FUNCTIONS(ControlTexts)

public:
    /// "Line 3 of 10": \a caretLine counted from 0, shown from 1.
    static QString lineStatus(std::int64_t caretLine, std::int64_t lineCount);
    /// What the caret line's stamp says, always in the exact format: "started with 00:20:34.5
    /// left", "started at 09:15:02.3", or why there is none.
    static QString caretStampDescription(const std::optional<LineStamp> &caretStamp,
                                         StampMode stampMode, TimerEngine::Phase phase);
    /// The detail menu's label: "h:m:s.1", "m", or "stamps hidden".
    static QString detailLabel(StampFormat format);
    /// The copy button's tooltip, with a sample of the caret stamp in \a format.
    static QString copyHelp(StampFormat format, const std::optional<LineStamp> &caretStamp);
    /// The stamp mode picker's tooltip.
    static QString stampModeHelp(StampMode stampMode);
    /// "Pause Timer" while the timer ticks, else "Start Timer".
    static QString playPauseTitle(TimerEngine::Phase phase);
    /// The Timer menu's toggle item: "Start Timer" when idle, "Resume Timer" when paused, else
    /// "Pause Timer", each with its mnemonic ("St&art Timer"). Unlike the toolbar button, it says
    /// that a paused timer goes on.
    static QString toggleTimerTitle(TimerEngine::Phase phase);
    /// The play/pause button's tooltip.
    static QString playPauseHelp(TimerEngine::Phase phase);
    /// The reset button's tooltip.
    static QString resetHelp();
    /// The timer clock's tooltip, which says what the shown time means in \a phase.
    static QString timerClockHelp(TimerEngine::Phase phase);
    /// The time-of-day clock's tooltip.
    static QString wallClockHelp();

    /// What a screen reader calls the timer clock, with the time it shows: "Timer, 00:44:58
    /// left", "Timer, 00:01:05 over".
    static QString timerClockName(double remaining);
    /// What a screen reader says of the detail menu's state: "Stamps show h:m:s".
    static QString detailDescription(StampFormat format);
};

} // namespace tavrinol
