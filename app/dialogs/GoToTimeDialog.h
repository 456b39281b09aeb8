// GoToTimeDialog: asks for a time and moves the caret to the line stamped then ("Go to Time…").
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrinol {

class NoteEditorController;

/// A small window-modal dialog: in a countdown note a time left ("25:00", "1:05:00"), in a
/// time-of-day note a time of day ("10:15"). OK moves the caret to the first line stamped at or
/// after that moment (the first or last stamped line when the time lies outside the stamps).
/// OK is unavailable until the text reads as a time; a note without stamps of that kind says so.
class GoToTimeDialog final : public QDialog {
    Q_OBJECT
public:
    /// A dialog for \a editor (which must outlive it), not yet shown.
    explicit GoToTimeDialog(NoteEditorController &editor, QWidget *parent);

    /// Shows the dialog without blocking, worded for the note's stamp mode.
    void ask();
    QLineEdit *timeField() const { return m_time; }
    QLabel *messageLabel() const { return m_message; }

    void accept() override;

private:
    bool countsDown() const;
    void validate();

    NoteEditorController &m_editor;
    QLabel *m_label;
    QLineEdit *m_time;
    QLabel *m_message;
    QPushButton *m_ok;
};

} // namespace tavrinol
