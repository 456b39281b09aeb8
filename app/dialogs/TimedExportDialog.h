// TimedExportDialog: asks for the format of an export and where on the recording it starts.
#pragma once

#include "TimedExportChoice.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavrinol {

/// A format list and a "Starts at" field (a signed duration such as "0:12" or "-5"; empty means
/// 0). "Export…" is available only while the field reads as a duration.
class TimedExportDialog final : public QDialog {
    Q_OBJECT
public:
    /// A dialog showing \a proposed.
    explicit TimedExportDialog(const TimedExportChoice &proposed, QWidget *parent = nullptr);

    /// What the fields say now; nothing while the offset does not read as a duration.
    std::optional<TimedExportChoice> choice() const;

    /// The parts, for tests.
    QComboBox *formatBox() const { return format_; }
    QLineEdit *offsetField() const { return offset_; }
    QPushButton *exportButton() const { return export_; }

    /// Runs the dialog modally over \a parent; nothing when it is cancelled.
    static std::optional<TimedExportChoice> ask(QWidget *parent, const TimedExportChoice &proposed);

private:
    QComboBox *format_;
    QLineEdit *offset_;
    QPushButton *export_;
};

} // namespace tavrinol
