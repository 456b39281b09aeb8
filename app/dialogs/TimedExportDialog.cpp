// TimedExportDialog: asks for the format of an export, what its moments count from and where on
// the recording it starts.
#include "TimedExportDialog.h"

#include "TimedExportCommand.h"

#include <tavrinol/SignedDuration.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavrinol {

TimedExportDialog::TimedExportDialog(const TimedExportChoice &proposed, bool hasRecording,
                                     QWidget *parent)
    : QDialog(parent), format_(new QComboBox(this)),
      timerBase_(new QRadioButton(tr("&Timer"), this)),
      recordingBase_(new QRadioButton(tr("&Recording"), this)),
      mediaBase_(new QRadioButton(tr("&Media"), this)), offset_(new QLineEdit(this)),
      hint_(new QLabel(this))
{
    setWindowTitle(tr("Export"));
    // Each entry carries its format as an int, which choice() casts back, so neither the titles
    // nor the order of the list matter to the result.
    for (const TimedExport::Format format : TimedExport::allFormats)
        format_->addItem(TimedExportCommand::title(format), static_cast<int>(format));
    format_->setCurrentIndex(format_->findData(static_cast<int>(proposed.format)));

    // A button group is exclusive by default: checking one of the three clears the others. That
    // lets showHint() and choice() test for media and recording and take the timer for whatever is
    // left.
    auto *bases = new QButtonGroup(this);
    bases->addButton(timerBase_);
    bases->addButton(recordingBase_);
    bases->addButton(mediaBase_);
    timerBase_->setToolTip(tr("Times count from the start of the note's timer."));
    if (hasRecording) {
        recordingBase_->setToolTip(
            tr("Times are places in the note's recording file, so subtitles line up with it. "
               "Lines written before the recording began are left out."));
    } else {
        // A disabled button still shows its tooltip: it says why the choice is not there.
        recordingBase_->setEnabled(false);
        recordingBase_->setToolTip(tr("This note has no recording."));
    }
    // Copied after the branch above, so the description carries whichever of the two tooltips was
    // chosen.
    recordingBase_->setAccessibleDescription(recordingBase_->toolTip());
    timerBase_->setAccessibleDescription(timerBase_->toolTip());
    mediaBase_->setToolTip(tr("Times are positions in the media the note followed (the track it "
                              "followed last, else its first), so chapters fit the video. Lines "
                              "stamped against another track, or without a media stamp, are "
                              "left out."));
    mediaBase_->setAccessibleDescription(mediaBase_->toolTip());
    // A proposed recording base without a recording makes both flags false, and the timer is
    // checked instead. The media base does not depend on hasRecording.
    const bool onRecording = hasRecording && proposed.base == TimedExport::TimeBase::recording;
    const bool onMedia = proposed.base == TimedExport::TimeBase::media;
    (onMedia ? mediaBase_ : onRecording ? recordingBase_ : timerBase_)->setChecked(true);
    auto *baseRow = new QHBoxLayout;
    baseRow->addWidget(timerBase_);
    baseRow->addWidget(recordingBase_);
    baseRow->addWidget(mediaBase_);
    baseRow->addStretch(1);

    // The field is filled before textChanged is connected further down, because the connected
    // lambda uses export_, which has no value until the button is made.
    offset_->setText(QString::fromStdU16String(SignedDuration::text(proposed.offset)));
    // Shown while the field is empty, which choice() reads as an offset of 0.
    offset_->setPlaceholderText(QStringLiteral("0:00"));
    hint_->setWordWrap(true);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    // Called by hand this once: the base was checked before the toggled signals were connected.
    showHint();

    auto *form = new QFormLayout;
    form->addRow(tr("&Format:"), format_);
    form->addRow(tr("Time base:"), baseRow);
    form->addRow(tr("&Starts at:"), offset_);
    form->addRow(QString(), hint_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    export_ = buttons->addButton(tr("&Export…"), QDialogButtonBox::AcceptRole);
    // Enter in the offset field presses the default button, and does nothing while that button is
    // disabled.
    export_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // choice() is the one place that decides whether the text can be read, so the button and the
    // result cannot disagree: unreadable text disables the button, and clearing the field enables
    // it again.
    connect(offset_, &QLineEdit::textChanged, this,
            [this] { export_->setEnabled(choice().has_value()); });
    // Two of the three buttons are enough, as every change of base toggles at least one of them. A
    // change from recording to media toggles both and runs showHint() twice, which is harmless
    // because it only sets the text from the current state.
    connect(recordingBase_, &QRadioButton::toggled, this, &TimedExportDialog::showHint);
    connect(mediaBase_, &QRadioButton::toggled, this, &TimedExportDialog::showHint);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void TimedExportDialog::showHint()
{
    // The offset means something else on each time base.
    hint_->setText(mediaBase_->isChecked()
                       ? tr("Moves every time by this much, such as 0:01.5, or -0:02 to place "
                            "the lines earlier in the media.")
                   : recordingBase_->isChecked()
                       ? tr("Moves every time by this much, such as 0:01.5, or -0:02 to place "
                            "the lines earlier in the recording.")
                       : tr("Where the recording was when the timer started (in a note of "
                            "time-of-day stamps only: at the first stamp), such as 0:12, or "
                            "-0:05 for a recording started after it."));
}

std::optional<TimedExportChoice> TimedExportDialog::choice() const
{
    const QString text = offset_->text().trimmed();
    // Starts as zero, not as nothing, so a field that is empty or holds only spaces counts as an
    // offset of 0. Other text replaces it with what parse() returns, and an empty result there
    // ends in no choice at all.
    std::optional<double> offset = 0.0;
    if (!text.isEmpty())
        offset = SignedDuration::parse(text.toStdU16String());
    if (!offset)
        return std::nullopt;
    // Being disabled does not stop a button from being checked by code, so both are asked; a
    // checked but disabled recording button falls through to the timer.
    const bool onRecording = recordingBase_->isEnabled() && recordingBase_->isChecked();
    return TimedExportChoice{static_cast<TimedExport::Format>(format_->currentData().toInt()),
                             *offset,
                             mediaBase_->isChecked() ? TimedExport::TimeBase::media
                             : onRecording           ? TimedExport::TimeBase::recording
                                                     : TimedExport::TimeBase::timer};
}

std::optional<TimedExportChoice>
TimedExportDialog::ask(QWidget *parent, const TimedExportChoice &proposed, bool hasRecording)
{
    // The dialog lives on the stack, so its fields must be read before this function returns.
    // Closing the window counts as cancelling, as exec() then returns something other than
    // Accepted.
    TimedExportDialog dialog(proposed, hasRecording, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace tavrinol
