// ControlTexts: the words of the status bar, the toolbar's tooltips and the detail menu.
#include "ControlTexts.h"

#include "CommandShortcuts.h"

#include "tavrinol/Calendar.h"
#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/CoreText.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tavrinol {

QString ControlTexts::lineStatus(std::int64_t caretLine, std::int64_t lineCount)
{
    // %n is the number of lines, so a language can inflect by it.
    return tr("Line %1 of %n", nullptr,
              static_cast<int>(std::min<std::int64_t>(lineCount, INT_MAX)))
        .arg(caretLine + 1);
}

// Describes the stamp by its own kind, not by the current mode, so a line stamped with the time of
// day still reads that way after the mode changes. The mode and the phase matter only for a line
// without a stamp. Times are given in the exact format, whatever detail the stamps are shown with.
QString ControlTexts::caretStampDescription(const std::optional<LineStamp> &caretStamp,
                                            StampMode stampMode, TimerEngine::Phase phase)
{
    if (!caretStamp) {
        // Only a countdown needs a started timer, so only countdown mode with an idle timer
        // explains the missing stamp by the timer.
        if (stampMode != StampMode::countdown || phase != TimerEngine::Phase::idle)
            return tr("no stamp yet");
        return tr("line written before the timer started");
    }
    if (caretStamp->kind == StampMode::media) {
        if (!caretStamp->mediaPosition)
            return tr("no media position on this line");
        return tr("written at %1 in the media")
            .arg(CoreText::toQString(
                StampFormatter::string(*caretStamp->mediaPosition, StampFormat::exact)));
    }
    if (caretStamp->kind == StampMode::clock) {
        if (!caretStamp->wallClock)
            return tr("no clock time on this line");
        return tr("started at ") +
               CoreText::toQString(StampFormatter::clockString(
                   *caretStamp->wallClock, StampFormat::exact, Calendar::current()));
    }
    // Media and clock stamps have returned by now, so what is left is a countdown stamp.
    if (!caretStamp->remaining)
        return tr("no countdown on this line");
    return tr("started with ") +
           CoreText::toQString(StampFormatter::string(*caretStamp->remaining, StampFormat::exact)) +
           tr(" left");
}

// Joins the shown fields with colons: hours, minutes and seconds with tenths give "h:m:s.1",
// minutes alone give "m". Tenths have no part of their own; they only change how the seconds are
// written.
QString ControlTexts::detailLabel(StampFormat format)
{
    if (format.isEmpty())
        return tr("stamps hidden");
    QStringList parts;
    if (format.hours)
        parts << tr("h");
    if (format.minutes)
        parts << tr("m");
    if (format.seconds)
        parts << (format.subseconds ? tr("s.1") : tr("s"));
    return parts.join(QLatin1Char(':'));
}

QString ControlTexts::copyHelp(StampFormat format, const std::optional<LineStamp> &caretStamp)
{
    const QKeySequence shortcut = CommandShortcuts::copyWithTimestamps();
    // Tested before the caret's stamp, because with every field hidden even a stamped line is
    // copied without its time.
    if (format.isEmpty())
        return CommandShortcuts::withShortcut(tr("Copy the selection without timestamps"),
                                              shortcut);
    if (!caretStamp)
        return CommandShortcuts::withShortcut(
            tr("Copy timestamps where present; unstamped text stays plain"), shortcut);
    // The sample in brackets is the caret line's own stamp in the current format, so the tooltip
    // shows what a copy would look like.
    return CommandShortcuts::withShortcut(
        tr("Copy the selection with timestamps as shown, like [") +
            CoreText::toQString(StampFormatter::string(*caretStamp, format)) + QLatin1Char(']'),
        shortcut);
}

QString ControlTexts::stampModeHelp(StampMode stampMode)
{
    if (stampMode == StampMode::media)
        return tr("New lines are stamped with the position of the media the note follows");
    return stampMode == StampMode::clock
               ? tr("New lines are stamped with the time of day, timer or not")
               : tr("New lines are stamped with the time left on the timer");
}

// Knows only two wordings; toggleTimerTitle() is the one that tells resuming from starting.
QString ControlTexts::playPauseTitle(TimerEngine::Phase phase)
{
    return TimerEngine::isActive(phase) ? tr("Pause Timer") : tr("Start Timer");
}

// The & marks the menu's access key, a different letter in each title: A, U and P. Overtime shares
// the running title, since the timer is still counting and can be paused.
QString ControlTexts::toggleTimerTitle(TimerEngine::Phase phase)
{
    switch (phase) {
    case TimerEngine::Phase::idle:
        return tr("St&art Timer");
    case TimerEngine::Phase::paused:
        return tr("Res&ume Timer");
    case TimerEngine::Phase::running:
    case TimerEngine::Phase::overtime:
        return tr("&Pause Timer");
    }
    // Reached only by a value that is no enumerator. With no default case, a compiler can warn
    // when a new phase is not handled above.
    return QString();
}

QString ControlTexts::playPauseHelp(TimerEngine::Phase phase)
{
    return CommandShortcuts::withShortcut(TimerEngine::isActive(phase) ? tr("Pause the timer")
                                                                       : tr("Start the timer"),
                                          CommandShortcuts::toggleTimer());
}

QString ControlTexts::resetHelp()
{
    return CommandShortcuts::withShortcut(tr("Reset the timer"), CommandShortcuts::resetTimer());
}

QString ControlTexts::timerClockHelp(TimerEngine::Phase phase)
{
    switch (phase) {
    case TimerEngine::Phase::idle:
        return tr("Timer not started — click to set the duration");
    case TimerEngine::Phase::running:
        return tr("Time left — click to set the duration");
    case TimerEngine::Phase::paused:
        return tr("Paused — click to set the duration");
    case TimerEngine::Phase::overtime:
        return tr("Over the planned time — click to set the duration");
    }
    return QString();
}

// The sign is taken off before formatting and comes back as a word: -75 is written as the time for
// 75 followed by "over". Exactly 0 still counts as "left".
QString ControlTexts::timerClockName(double remaining)
{
    // The clock's own text has a leading "-" in overtime; spoken, "over" says it plainly.
    const QString time =
        CoreText::toQString(StampFormatter::string(std::abs(remaining), StampFormat::clock));
    return remaining < 0 ? tr("Timer, %1 over").arg(time) : tr("Timer, %1 left").arg(time);
}

QString ControlTexts::detailDescription(StampFormat format)
{
    // Handled apart because detailLabel() returns a phrase for an empty format, which would read
    // "Stamps show stamps hidden".
    if (format.isEmpty())
        return tr("Stamps are hidden");
    return tr("Stamps show %1").arg(detailLabel(format));
}

QString ControlTexts::wallClockHelp()
{
    return tr("Time of day — what the next line will be stamped with");
}

} // namespace tavrinol
