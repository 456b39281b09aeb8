// GoToTimeDialog: reading the time in the note's mode and moving to its line.
#include "GoToTimeDialog.h"

#include "tavrinol/StampTimeLookup.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinol {

// Reads a typed time in the way the note's stamp mode calls for and moves the caret to the line
// found for it. ask() words the dialog for the mode, validate() runs at each edit to decide
// whether OK is available, and accept() parses the text again and searches the stamps. The mode is
// asked of the editor at each step rather than stored, so the wording, check and search all follow
// the editor's current mode.
GoToTimeDialog::GoToTimeDialog(NoteEditorController &editor, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_label(new QLabel(this)), m_time(new QLineEdit(this)),
      m_message(new QLabel(this))
{
    setWindowTitle(tr("Go to Time"));
    setWindowModality(Qt::WindowModal);
    m_time->setAccessibleName(tr("Time"));
    m_label->setBuddy(m_time);
    m_message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_time, &QLineEdit::textChanged, this, &GoToTimeDialog::validate);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_time);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

bool GoToTimeDialog::countsDown() const
{
    return m_editor.stampMode() == StampMode::countdown;
}

void GoToTimeDialog::ask()
{
    if (countsDown()) {
        m_label->setText(tr("&Time left on the timer (m:ss or h:mm:ss):"));
        m_time->setPlaceholderText(tr("25:00"));
    } else {
        m_label->setText(tr("&Time of day (h:mm or h:mm:ss):"));
        m_time->setPlaceholderText(tr("10:15"));
    }
    m_message->clear();
    m_time->selectAll();
    // Called directly because textChanged fires only when the text changes. The field keeps its
    // text from the last opening, and that text may have been typed for the other stamp mode.
    validate();
    open();
    m_time->setFocus();
}

void GoToTimeDialog::validate()
{
    const std::u16string text = m_time->text().toStdU16String();
    const bool readable = countsDown() ? StampTimeLookup::parseCountdown(text).has_value()
                                       : StampTimeLookup::parseTimeOfDay(text).has_value();
    m_ok->setEnabled(readable);
    // A message from a failed search belongs to the text that was searched for, so it goes at the
    // next edit.
    m_message->clear();
}

void GoToTimeDialog::accept()
{
    const std::u16string text = m_time->text().toStdU16String();
    const std::vector<std::optional<LineStamp>> stamps = m_editor.stamps();
    std::optional<std::int64_t> line;
    if (countsDown()) {
        if (const std::optional<double> remaining = StampTimeLookup::parseCountdown(text))
            line = StampTimeLookup::lineForCountdown(stamps, *remaining);
    } else if (const std::optional<double> seconds = StampTimeLookup::parseTimeOfDay(text)) {
        line = StampTimeLookup::lineForTimeOfDay(stamps, *seconds, Calendar::current());
    }
    // Returning without QDialog::accept() keeps the dialog open, so the message can be read and
    // another time tried; the caret has not moved.
    if (!line) {
        m_message->setText(countsDown() ? tr("No line of this note has a countdown stamp.")
                                        : tr("No line of this note has a time-of-day stamp."));
        return;
    }
    m_editor.moveCaretToLine(*line);
    QDialog::accept();
}

} // namespace tavrinol
