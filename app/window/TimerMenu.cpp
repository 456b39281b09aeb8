// TimerMenu: the "Timer" menu: timer, stamp detail, stamp mode and export commands of one note.
#include "TimerMenu.h"

#include "CommandShortcuts.h"
#include "ControlTexts.h"
#include "NoteSession.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"

namespace tavrinol {

TimerMenu::TimerMenu(QWidget *parent) : QMenu(tr("&Timer"), parent) {}

TimerMenu::~TimerMenu() = default;

void TimerMenu::setSession(NoteSession *session)
{
    clearItems();
    session_ = session;
    if (session)
        buildItems(*session);
}

void TimerMenu::clearItems()
{
    disconnect(sessionGone_);
    timerConnections_.clear();
    // Deleting the actions also drops their shortcuts and their connections to the editor.
    clear();
    for (QAction **item :
         {&toggle_, &reset_, &setDuration_, &hours_, &minutes_, &seconds_, &tenths_, &exact_,
          &minutesOnly_, &countdown_, &timeOfDay_, &shift_, &export_})
        *item = nullptr;
}

void TimerMenu::buildItems(NoteSession &session)
{
    TimerEngine &timer = session.timer();
    NoteEditorController &editor = session.editor();
    // The session's timer and editor are destroyed before its destroyed() signal: from then on
    // the items must not reach them.
    sessionGone_ = connect(&session, &QObject::destroyed, this, [this] { clearItems(); });

    const auto addItem = [this](const QKeySequence &shortcut, auto action) {
        QAction *item = addAction(QString());
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, action);
        return item;
    };

    toggle_ = addItem(CommandShortcuts::toggleTimer(), [&timer] { timer.toggle(); });
    reset_ = addItem(CommandShortcuts::resetTimer(), [&timer] { timer.reset(); });
    reset_->setText(tr("&Reset Timer"));
    setDuration_ =
        addItem(CommandShortcuts::setDuration(), [this] { emit setDurationRequested(); });
    setDuration_->setText(tr("Set &Duration…"));
    addSeparator();

    // Each check item flips its own flag in the editor's current format, so the others keep
    // whatever the toolbar or the file set meanwhile.
    const auto addFlag = [&](const QString &title, const QKeySequence &shortcut,
                             bool StampFormat::*flag) {
        QAction *item = addItem(shortcut, [&editor, flag](bool checked) {
            StampFormat format = editor.format();
            format.*flag = checked;
            editor.setFormat(format);
        });
        item->setText(title);
        item->setCheckable(true);
        return item;
    };
    hours_ = addFlag(tr("Show &Hours"), CommandShortcuts::showHours(), &StampFormat::hours);
    minutes_ = addFlag(tr("Show &Minutes"), CommandShortcuts::showMinutes(), &StampFormat::minutes);
    seconds_ = addFlag(tr("Show &Seconds"), CommandShortcuts::showSeconds(), &StampFormat::seconds);
    tenths_ = addFlag(tr("Show &Tenths"), CommandShortcuts::showTenths(), &StampFormat::subseconds);
    exact_ =
        addItem(CommandShortcuts::exactTime(), [&editor] { editor.setFormat(StampFormat::exact); });
    exact_->setText(tr("E&xact Time"));
    minutesOnly_ = addItem(CommandShortcuts::minutesOnly(),
                           [&editor] { editor.setFormat(StampFormat::minutesOnly); });
    minutesOnly_->setText(tr("Minutes &Only"));
    addSeparator();

    countdown_ = addItem(CommandShortcuts::countdownStamps(),
                         [&editor] { editor.setStampMode(StampMode::countdown); });
    countdown_->setText(tr("&Countdown Stamps"));
    timeOfDay_ = addItem(CommandShortcuts::timeOfDayStamps(),
                         [&editor] { editor.setStampMode(StampMode::clock); });
    timeOfDay_->setText(tr("Time of Da&y Stamps"));
    addSeparator();

    shift_ = addItem(QKeySequence(), [this] { emit shiftStampsRequested(); });
    shift_->setText(tr("Shi&ft Stamps…"));

    export_ = addItem(CommandShortcuts::exportAsText(), [this] { emit exportRequested(); });
    export_->setText(tr("&Export as Text…"));

    timerConnections_.push_back(
        timer.phaseChanged.connect([this](TimerEngine::Phase) { showPhase(); }));
    connect(&editor, &NoteEditorController::formatChanged, this, [this] { showFormat(); });
    showPhase();
    showFormat();
}

void TimerMenu::showPhase()
{
    const TimerEngine::Phase phase = session_->timer().phase();
    toggle_->setText(ControlTexts::toggleTimerTitle(phase));
    reset_->setEnabled(phase != TimerEngine::Phase::idle);
}

void TimerMenu::showFormat()
{
    const StampFormat format = session_->editor().format();
    hours_->setChecked(format.hours);
    minutes_->setChecked(format.minutes);
    seconds_->setChecked(format.seconds);
    tenths_->setChecked(format.subseconds);
    // Tenths belong to the seconds: without them the flag keeps its value but cannot be changed.
    tenths_->setEnabled(format.seconds);
}

} // namespace tavrinol
