// GoToLineDialog: asks for a line number and moves the caret there ("Go to Line…").
#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace tavrinol {

class NoteEditorController;

/// A small window-modal dialog over the note's window: a line number from 1 to the note's line
/// count, the caret's line at first. OK moves the caret to the start of that line.
class GoToLineDialog final : public QDialog {
    Q_OBJECT
public:
    /// A dialog for \a editor (which must outlive it), not yet shown.
    explicit GoToLineDialog(NoteEditorController &editor, QWidget *parent);

    /// Shows the dialog without blocking, with the number range and the caret's line current.
    void ask();
    QSpinBox *lineField() const { return m_line; }

    void accept() override;

private:
    NoteEditorController &m_editor;
    QLabel *m_label;
    QSpinBox *m_line;
};

} // namespace tavrinol
