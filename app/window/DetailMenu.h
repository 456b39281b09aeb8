// DetailMenu: the status bar's pull-down that chooses which fields the stamps show.
#pragma once

#include "DetailActions.h"

#include <QToolButton>

class QAction;

namespace tavrinol {

class NoteEditorController;

/// A framed menu button with an arrow, labelled with the format ("h:m:s", "m", "stamps hidden")
/// whose menu toggles hours, minutes, seconds and tenths and offers the "Exact Time" and "Minutes
/// Only" presets. Every choice is written into the editor's format at once.
class DetailMenu final : public QToolButton {
    Q_OBJECT
public:
    /// A menu bound to \a editor's format; \a editor must outlive it or delete it first.
    explicit DetailMenu(NoteEditorController &editor, QWidget *parent = nullptr);

    /// The check item of each field, and the two presets, in menu order.
    QAction *hoursAction() const { return actions_->hours(); }
    QAction *minutesAction() const { return actions_->minutes(); }
    QAction *secondsAction() const { return actions_->seconds(); }
    QAction *tenthsAction() const { return actions_->tenths(); }
    QAction *exactAction() const { return actions_->exact(); }
    QAction *minutesOnlyAction() const { return actions_->minutesOnly(); }

    /// Room for the label and the style's menu arrow beside it.
    QSize sizeHint() const override;

private:
    void showFormat();

    NoteEditorController &editor_;
    DetailActions *actions_;
};

} // namespace tavrinol
