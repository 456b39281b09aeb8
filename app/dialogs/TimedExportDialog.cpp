// TimedExportDialog: asks for the format of an export and where on the recording it starts.
#include "TimedExportDialog.h"

#include "TimedExportCommand.h"

#include <tavrinol/SignedDuration.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinol {

TimedExportDialog::TimedExportDialog(const TimedExportChoice &proposed, QWidget *parent)
    : QDialog(parent), format_(new QComboBox(this)), offset_(new QLineEdit(this))
{
    setWindowTitle(tr("Export"));
    for (const TimedExport::Format format : TimedExport::allFormats)
        format_->addItem(TimedExportCommand::title(format), static_cast<int>(format));
    format_->setCurrentIndex(format_->findData(static_cast<int>(proposed.format)));

    offset_->setText(QString::fromStdU16String(SignedDuration::text(proposed.offset)));
    offset_->setPlaceholderText(QStringLiteral("0:00"));
    auto *hint =
        new QLabel(tr("Where the recording was when the timer started (for time-of-day "
                      "stamps: at the first stamp), such as 0:12, or -0:05 for a recording "
                      "started after it."),
                   this);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);

    auto *form = new QFormLayout;
    form->addRow(tr("&Format:"), format_);
    form->addRow(tr("&Starts at:"), offset_);
    form->addRow(QString(), hint);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    export_ = buttons->addButton(tr("&Export…"), QDialogButtonBox::AcceptRole);
    export_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(offset_, &QLineEdit::textChanged, this,
            [this] { export_->setEnabled(choice().has_value()); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

std::optional<TimedExportChoice> TimedExportDialog::choice() const
{
    const QString text = offset_->text().trimmed();
    std::optional<double> offset = 0.0;
    if (!text.isEmpty())
        offset = SignedDuration::parse(text.toStdU16String());
    if (!offset)
        return std::nullopt;
    return TimedExportChoice{static_cast<TimedExport::Format>(format_->currentData().toInt()),
                             *offset};
}

std::optional<TimedExportChoice> TimedExportDialog::ask(QWidget *parent,
                                                        const TimedExportChoice &proposed)
{
    TimedExportDialog dialog(proposed, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace tavrinol
