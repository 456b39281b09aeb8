// DetailMenu: the status bar's pull-down that chooses which fields the stamps show.
#pragma once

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
    QAction *hoursAction() const { return hours_; }
    QAction *minutesAction() const { return minutes_; }
    QAction *secondsAction() const { return seconds_; }
    QAction *tenthsAction() const { return tenths_; }
    QAction *exactAction() const { return exact_; }
    QAction *minutesOnlyAction() const { return minutesOnly_; }

    /// Room for the label and the style's menu arrow beside it.
    QSize sizeHint() const override;

private:
    void showFormat();
    void writeFlags();

    NoteEditorController &editor_;
    QAction *hours_;
    QAction *minutes_;
    QAction *seconds_;
    QAction *tenths_;
    QAction *exact_;
    QAction *minutesOnly_;
};

} // namespace tavrinol
