// TimerMenu: the "Timer" menu: timer, stamp detail, stamp mode and export commands of one note.
#include "TimerMenu.h"

#include "CommandShortcuts.h"
#include "ControlTexts.h"
#include "DetailActions.h"
#include "NoteSession.h"
#include "ShortcutsDialog.h"
#include "TimerResetCommand.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QActionGroup>

namespace tavrinol {

// Builds the commands for one session and removes them again as a unit. setSession() empties the
// menu before buildItems() fills it; each item either acts on the session's timer or editor or
// emits a signal for the window to carry out. From then on showPhase() and showMode() keep titles,
// check marks and enabled states in step. Both reach through session_ and the item pointers, so
// they may run only while the items exist.
TimerMenu::TimerMenu(QWidget *parent) : QMenu(tr("&Timer"), parent) {}

TimerMenu::~TimerMenu() = default;

void TimerMenu::setSession(NoteSession *session)
{
    clearItems();
    // Set before buildItems(), which ends in showPhase() and showMode(); both dereference
    // session_.
    session_ = session;
    if (session)
        buildItems(*session);
}

void TimerMenu::clearItems()
{
    // Otherwise the destruction of a session the menu has already left would empty the items of
    // its successor.
    disconnect(sessionGone_);
    // Ended before the items go: showPhase() writes through toggle_ and reset_, which are null
    // after this method.
    timerConnections_.clear();
    // Deleting the actions also drops their shortcuts and their connections to the editor.
    clear();
    // Not an action, so clear() leaves it behind. On the first call it is still null, and deleting
    // null does nothing.
    delete detail_;
    detail_ = nullptr;
    // The list holds the addresses of the fields, so the assignment reaches the members
    // themselves. A new item field has to be added here too, or its accessor would return a
    // deleted action after the menu is emptied.
    for (QAction **item :
         {&toggle_, &reset_, &setDuration_, &hours_, &minutes_, &seconds_, &tenths_, &exact_,
          &minutesOnly_, &countdown_, &timeOfDay_, &mediaPosition_, &shift_, &export_})
        *item = nullptr;
}

void TimerMenu::buildItems(NoteSession &session)
{
    TimerEngine &timer = session.timer();
    NoteEditorController &editor = session.editor();
    // The session's timer and editor are destroyed before its destroyed() signal: from then on
    // the items must not reach them.
    sessionGone_ = connect(&session, &QObject::destroyed, this, [this] { clearItems(); });

    // Items start untitled and the caller names them. The connection belongs to the item, so
    // references captured by an action last only until clearItems() deletes it.
    const auto addItem = [this](const QKeySequence &shortcut, auto action) {
        QAction *item = addAction(QString());
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, action);
        return item;
    };

    // Its title depends on the phase and is set by showPhase() at the end.
    toggle_ = addItem(CommandShortcuts::toggleTimer(), [&timer] { timer.toggle(); });
    ShortcutsDialog::nameCommand(*toggle_, tr("Start, Pause or Resume Timer"));
    // The clock is asked for when the item is chosen, not when the menu is built.
    reset_ = addItem(CommandShortcuts::resetTimer(), [&timer, &editor, &session] {
        TimerResetCommand::reset(timer, editor, session.clock());
    });
    reset_->setText(tr("&Reset Timer"));
    setDuration_ =
        addItem(CommandShortcuts::setDuration(), [this] { emit setDurationRequested(); });
    setDuration_->setText(tr("Set &Duration…"));
    addSeparator();

    detail_ = new DetailActions(editor, this);
    // Unlike addItem(), this only titles an existing action and gives it a shortcut; addTo() below
    // puts the actions into the menu.
    const auto addDetail = [this](QAction *item, const QString &title,
                                  const QKeySequence &shortcut) {
        item->setText(title);
        item->setShortcut(shortcut);
        return item;
    };
    hours_ = addDetail(detail_->hours(), tr("Show &Hours"), CommandShortcuts::showHours());
    minutes_ = addDetail(detail_->minutes(), tr("Show &Minutes"), CommandShortcuts::showMinutes());
    seconds_ = addDetail(detail_->seconds(), tr("Show &Seconds"), CommandShortcuts::showSeconds());
    tenths_ = addDetail(detail_->tenths(), tr("Show &Tenths"), CommandShortcuts::showTenths());
    exact_ = addDetail(detail_->exact(), tr("E&xact Time"), CommandShortcuts::exactTime());
    minutesOnly_ =
        addDetail(detail_->minutesOnly(), tr("Minutes &Only"), CommandShortcuts::minutesOnly());
    detail_->addTo(*this, DetailActions::Presets::together);
    addSeparator();

    countdown_ = addItem(CommandShortcuts::countdownStamps(),
                         [&editor] { editor.setStampMode(StampMode::countdown); });
    countdown_->setText(tr("&Countdown Stamps"));
    timeOfDay_ = addItem(CommandShortcuts::timeOfDayStamps(),
                         [&editor] { editor.setStampMode(StampMode::clock); });
    timeOfDay_->setText(tr("Time of Da&y Stamps"));
    mediaPosition_ = addItem(CommandShortcuts::mediaPositionStamps(),
                             [&editor] { editor.setStampMode(StampMode::media); });
    mediaPosition_->setText(tr("Media Posit&ion Stamps"));
    // One of the three is always the current mode, checked as a radio item.
    auto *modes = new QActionGroup(countdown_);
    // The group is a child of countdown_ and is deleted with it, so clearItems() has no step for
    // it.
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction *item : {countdown_, timeOfDay_, mediaPosition_}) {
        item->setCheckable(true);
        modes->addAction(item);
    }
    // With countdown_ as the context object, the connection ends when that action is deleted, so
    // showMode() is not called on an emptied menu.
    connect(&editor, &NoteEditorController::stampModeChanged, countdown_, [this] { showMode(); });
    addSeparator();

    shift_ = addItem(QKeySequence(), [this] { emit shiftStampsRequested(); });
    shift_->setText(tr("Shi&ft Stamps…"));

    export_ = addItem(CommandShortcuts::exportAsText(), [this] { emit exportRequested(); });
    export_->setText(tr("&Export as Text…"));

    timerConnections_.push_back(
        timer.phaseChanged.connect([this](TimerEngine::Phase) { showPhase(); }));
    // Connecting reports no current state, so the new items are brought up to date once by hand.
    showPhase();
    showMode();
}

void TimerMenu::showMode()
{
    const StampMode mode = session_->editor().stampMode();
    // setChecked() emits toggled(), not triggered(), so following the editor here does not set its
    // mode again.
    countdown_->setChecked(mode == StampMode::countdown);
    timeOfDay_->setChecked(mode == StampMode::clock);
    mediaPosition_->setChecked(mode == StampMode::media);
}

void TimerMenu::showPhase()
{
    const TimerEngine::Phase phase = session_->timer().phase();
    toggle_->setText(ControlTexts::toggleTimerTitle(phase));
    reset_->setEnabled(phase != TimerEngine::Phase::idle);
}

} // namespace tavrinol
