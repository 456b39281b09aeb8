// TimerMenu: the "Timer" menu: timer, stamp detail, stamp mode and export commands of one note.
#pragma once

#include "tavrinol/Signal.h"

#include <QMenu>
#include <QPointer>

#include <vector>

class QAction;

namespace tavrinol {

class DetailActions;
class NoteSession;

/// Offers every timer and stamp action of the toolbar and the status bar with its shortcut, plus
/// "Shift Stamps…" and "Export as Text…", for the session it is given. Titles, check marks and
/// enabled states follow the session's timer and editor as they change. Without a session (none
/// given, or the one given has been destroyed) the menu is empty, so no shortcut can reach a note
/// that is gone.
class TimerMenu final : public QMenu {
    Q_OBJECT
public:
    /// An empty menu titled "Timer".
    explicit TimerMenu(QWidget *parent = nullptr);
    ~TimerMenu() override;

    /// Rebuilds the items for \a session, or empties the menu when it is null.
    void setSession(NoteSession *session);

    /// The items, for tests; null while the menu is empty.
    QAction *toggleAction() const { return toggle_; }
    QAction *resetAction() const { return reset_; }
    QAction *setDurationAction() const { return setDuration_; }
    QAction *hoursAction() const { return hours_; }
    QAction *minutesAction() const { return minutes_; }
    QAction *secondsAction() const { return seconds_; }
    QAction *tenthsAction() const { return tenths_; }
    QAction *exactAction() const { return exact_; }
    QAction *minutesOnlyAction() const { return minutesOnly_; }
    QAction *countdownAction() const { return countdown_; }
    QAction *timeOfDayAction() const { return timeOfDay_; }
    QAction *mediaPositionAction() const { return mediaPosition_; }
    QAction *shiftAction() const { return shift_; }
    QAction *exportAction() const { return export_; }

signals:
    /// "Export as Text…" was chosen; the window carries it out.
    void exportRequested();
    /// "Set Duration…" was chosen; the window opens the duration panel.
    void setDurationRequested();
    /// "Shift Stamps…" was chosen; the window asks by how much and carries it out.
    void shiftStampsRequested();

private:
    void clearItems();
    void buildItems(NoteSession &session);
    void showPhase();
    void showMode();

    QPointer<NoteSession> session_;
    // Released with the items, which ends the observation of the timer.
    std::vector<Connection> timerConnections_;
    QMetaObject::Connection sessionGone_;
    DetailActions *detail_ = nullptr;
    QAction *toggle_ = nullptr;
    QAction *reset_ = nullptr;
    QAction *setDuration_ = nullptr;
    QAction *hours_ = nullptr;
    QAction *minutes_ = nullptr;
    QAction *seconds_ = nullptr;
    QAction *tenths_ = nullptr;
    QAction *exact_ = nullptr;
    QAction *minutesOnly_ = nullptr;
    QAction *countdown_ = nullptr;
    QAction *timeOfDay_ = nullptr;
    QAction *mediaPosition_ = nullptr;
    QAction *shift_ = nullptr;
    QAction *export_ = nullptr;
};

} // namespace tavrinol
