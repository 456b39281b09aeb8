// StatusBar: the strip under the note: caret line, what its stamp says, and the detail menu.
#pragma once

#include "tavrinol/Signal.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace tavrinol {

class DetailMenu;
class NoteEditorController;
class TimerEngine;

/// Shows "Line 3 of 10", the caret stamp's description and the DetailMenu, in a small font and
/// the palette's secondary text colour. Follows the editor's caret and the timer's phase.
class StatusBar final : public QWidget {
    Q_OBJECT
public:
    /// A bar for \a editor and \a timer; both must outlive it or delete it first.
    StatusBar(NoteEditorController &editor, TimerEngine &timer, QWidget *parent = nullptr);

    /// The line text, e.g. "Line 1 of 1".
    QString lineText() const;
    /// The caret stamp's description, e.g. "no stamp yet".
    QString stampText() const;
    /// Shows \a message after the stamp's description for ten seconds, or until the caret moves
    /// or another message comes: for what a command could not do.
    void showMessage(const QString &message);
    /// The message shown now; empty when none.
    QString messageText() const;

    /// The detail menu at the trailing end.
    DetailMenu *detailMenu() const { return detailMenu_; }

private:
    void refresh();

    NoteEditorController &editor_;
    TimerEngine &timer_;
    QLabel *line_;
    QLabel *stamp_;
    QLabel *message_;
    QTimer *messageTimer_;
    DetailMenu *detailMenu_;
    Connection phaseConnection_;
};

} // namespace tavrinol
