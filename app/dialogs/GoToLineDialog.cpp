// GoToLineDialog: the line number, its range, and the move.
#include "GoToLineDialog.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace tavrinol {

// Turns a line number counted from 1 into a caret move on the editor's lines, which count from 0.
// ask() reads the line count and caret afresh at each opening, since the note may have changed in
// between. OK reaches accept(), which moves the caret and then closes the dialog.
GoToLineDialog::GoToLineDialog(NoteEditorController &editor, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_label(new QLabel(this)), m_line(new QSpinBox(this))
{
    setWindowTitle(tr("Go to Line"));
    setWindowModality(Qt::WindowModal);
    m_line->setAccessibleName(tr("Line number"));
    m_label->setBuddy(m_line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_line);
    layout->addWidget(buttons);
}

void GoToLineDialog::ask()
{
    const int count = static_cast<int>(std::min<std::int64_t>(m_editor.lineCount(), INT_MAX));
    m_label->setText(tr("&Line number (1 to %1):").arg(count));
    m_line->setRange(1, count);
    m_line->setValue(static_cast<int>(m_editor.caretLine()) + 1);
    m_line->selectAll();
    open();
    m_line->setFocus();
}

void GoToLineDialog::accept()
{
    m_editor.moveCaretToLine(m_line->value() - 1);
    QDialog::accept();
}

} // namespace tavrinol
