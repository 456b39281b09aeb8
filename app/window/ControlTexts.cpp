// ControlTexts: the words of the status bar, the toolbar's tooltips and the detail menu.
#include "ControlTexts.h"

#include "CommandShortcuts.h"

#include "tavrinol/Calendar.h"
#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/CoreText.h"

#include <QStringList>

namespace tavrinol {

QString ControlTexts::lineStatus(std::int64_t caretLine, std::int64_t lineCount)
{
    return QStringLiteral("Line %1 of %2").arg(caretLine + 1).arg(lineCount);
}

QString ControlTexts::caretStampDescription(const std::optional<LineStamp> &caretStamp,
                                            StampMode stampMode, TimerEngine::Phase phase)
{
    if (!caretStamp) {
        if (stampMode == StampMode::clock || phase != TimerEngine::Phase::idle)
            return QStringLiteral("no stamp yet");
        return QStringLiteral("line written before the timer started");
    }
    if (caretStamp->kind == StampMode::clock) {
        if (!caretStamp->wallClock)
            return QStringLiteral("no clock time on this line");
        return QStringLiteral("started at ") +
               CoreText::toQString(StampFormatter::clockString(
                   *caretStamp->wallClock, StampFormat::exact, Calendar::current()));
    }
    if (!caretStamp->remaining)
        return QStringLiteral("no countdown on this line");
    return QStringLiteral("started with ") +
           CoreText::toQString(StampFormatter::string(*caretStamp->remaining, StampFormat::exact)) +
           QStringLiteral(" left");
}

QString ControlTexts::detailLabel(StampFormat format)
{
    if (format.isEmpty())
        return QStringLiteral("stamps hidden");
    QStringList parts;
    if (format.hours)
        parts << QStringLiteral("h");
    if (format.minutes)
        parts << QStringLiteral("m");
    if (format.seconds)
        parts << (format.subseconds ? QStringLiteral("s.1") : QStringLiteral("s"));
    return parts.join(QLatin1Char(':'));
}

QString ControlTexts::copyHelp(StampFormat format, const std::optional<LineStamp> &caretStamp)
{
    const QKeySequence shortcut = CommandShortcuts::copyWithTimestamps();
    if (format.isEmpty())
        return CommandShortcuts::withShortcut(
            QStringLiteral("Copy the selection without timestamps"), shortcut);
    if (!caretStamp)
        return CommandShortcuts::withShortcut(
            QStringLiteral("Copy timestamps where present; unstamped text stays plain"), shortcut);
    return CommandShortcuts::withShortcut(
        QStringLiteral("Copy the selection with timestamps as shown, like [") +
            CoreText::toQString(StampFormatter::string(*caretStamp, format)) + QLatin1Char(']'),
        shortcut);
}

QString ControlTexts::stampModeHelp(StampMode stampMode)
{
    return stampMode == StampMode::clock
               ? QStringLiteral("New lines are stamped with the time of day, timer or not")
               : QStringLiteral("New lines are stamped with the time left on the timer");
}

QString ControlTexts::playPauseTitle(TimerEngine::Phase phase)
{
    return TimerEngine::isActive(phase) ? QStringLiteral("Pause Timer")
                                        : QStringLiteral("Start Timer");
}

QString ControlTexts::toggleTimerTitle(TimerEngine::Phase phase)
{
    switch (phase) {
    case TimerEngine::Phase::idle:
        return QStringLiteral("Start Timer");
    case TimerEngine::Phase::paused:
        return QStringLiteral("Resume Timer");
    case TimerEngine::Phase::running:
    case TimerEngine::Phase::overtime:
        return QStringLiteral("Pause Timer");
    }
    return QString();
}

QString ControlTexts::playPauseHelp(TimerEngine::Phase phase)
{
    return CommandShortcuts::withShortcut(TimerEngine::isActive(phase)
                                              ? QStringLiteral("Pause the timer")
                                              : QStringLiteral("Start the timer"),
                                          CommandShortcuts::toggleTimer());
}

QString ControlTexts::resetHelp()
{
    return CommandShortcuts::withShortcut(QStringLiteral("Reset the timer"),
                                          CommandShortcuts::resetTimer());
}

QString ControlTexts::timerClockHelp(TimerEngine::Phase phase)
{
    switch (phase) {
    case TimerEngine::Phase::idle:
        return QStringLiteral("Timer not started — click to set the duration");
    case TimerEngine::Phase::running:
        return QStringLiteral("Time left — click to set the duration");
    case TimerEngine::Phase::paused:
        return QStringLiteral("Paused — click to set the duration");
    case TimerEngine::Phase::overtime:
        return QStringLiteral("Over the planned time — click to set the duration");
    }
    return QString();
}

QString ControlTexts::wallClockHelp()
{
    return QStringLiteral("Time of day — what the next line will be stamped with");
}

} // namespace tavrinol
