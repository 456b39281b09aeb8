// TimedExportDialog: asks for the format of an export, what its moments count from and where on
// the recording it starts.
#pragma once

#include "TimedExportChoice.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrinol {

/// A format list, a time base ("Timer", "Recording" (only for a note with a recording; otherwise
/// disabled, its tooltip saying why) or "Media") and a "Starts at" field (a signed
/// duration such as "0:12" or "-5"; empty means 0). "Export…" is available only while the field
/// reads as a duration.
class TimedExportDialog final : public QDialog {
    Q_OBJECT
public:
    /// A dialog showing \a proposed; its recording's time base is offered when \a hasRecording
    /// (else the timer's is shown, whatever \a proposed says).
    explicit TimedExportDialog(const TimedExportChoice &proposed, bool hasRecording = false,
                               QWidget *parent = nullptr);

    /// What the fields say now; nothing while the offset does not read as a duration.
    std::optional<TimedExportChoice> choice() const;

    /// The parts, for tests.
    QComboBox *formatBox() const { return format_; }
    QRadioButton *timerBaseButton() const { return timerBase_; }
    QRadioButton *recordingBaseButton() const { return recordingBase_; }
    QRadioButton *mediaBaseButton() const { return mediaBase_; }
    QLineEdit *offsetField() const { return offset_; }
    QLabel *offsetHint() const { return hint_; }
    QPushButton *exportButton() const { return export_; }

    /// Runs the dialog modally over \a parent; nothing when it is cancelled.
    static std::optional<TimedExportChoice> ask(QWidget *parent, const TimedExportChoice &proposed,
                                                bool hasRecording);

private:
    void showHint();

    QComboBox *format_;
    QRadioButton *timerBase_;
    QRadioButton *recordingBase_;
    QRadioButton *mediaBase_;
    QLineEdit *offset_;
    QLabel *hint_;
    QPushButton *export_;
};

} // namespace tavrinol
