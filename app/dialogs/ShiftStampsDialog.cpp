// ShiftStampsDialog: asks by how much to move the stamps of the selection or of the whole note.
#include "ShiftStampsDialog.h"

#include <tavrinol/SignedDuration.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinol {

// Ties the "Shift" button to the field through seconds(), which alone decides what counts as an
// answer: each edit asks it again, and ask() returns its result once the dialog is accepted. The
// label depends on selectionOnly, but no stamp is touched here, as the outcome is only a number of
// seconds.
ShiftStampsDialog::ShiftStampsDialog(bool selectionOnly, QWidget *parent)
    : QDialog(parent), field_(new QLineEdit(this))
{
    setWindowTitle(tr("Shift Stamps"));
    auto *label = new QLabel(selectionOnly ? tr("&Move the stamps of the selected lines by:")
                                           : tr("&Move every stamp of the note by:"),
                             this);
    label->setBuddy(field_);
    field_->setPlaceholderText(QStringLiteral("-2:00"));
    auto *hint =
        new QLabel(tr("Countdown stamps change their time left, time-of-day stamps their time. "
                      "If the timer was started two minutes late, enter -2:00."),
                   this);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    shift_ = buttons->addButton(tr("&Shift"), QDialogButtonBox::AcceptRole);
    shift_->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the button has to begin
    // disabled by hand.
    shift_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(field_, &QLineEdit::textChanged, this,
            [this] { shift_->setEnabled(seconds().has_value()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(field_);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

std::optional<double> ShiftStampsDialog::seconds() const
{
    const std::optional<double> value = SignedDuration::parse(field_->text().toStdU16String());
    // Zero counts as no answer, just like text that cannot be parsed: "-2:00" gives -120, while
    // "0:00" gives nothing and keeps the button disabled.
    if (!value || *value == 0)
        return std::nullopt;
    return value;
}

std::optional<double> ShiftStampsDialog::ask(QWidget *parent, bool selectionOnly)
{
    ShiftStampsDialog dialog(selectionOnly, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // exec() only hides the dialog, so the field still holds its text here.
    return dialog.seconds();
}

} // namespace tavrinol
