// ShiftStampsDialog: asks by how much to move the stamps of the selection or of the whole note.
#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace tavrinol {

/// One field for a signed duration ("-2:00", "+15", "1:02:03"); "Shift" is available only while
/// it reads as a duration other than zero.
class ShiftStampsDialog final : public QDialog {
    Q_OBJECT
public:
    /// Says whether the selected lines (\a selectionOnly) or all lines will move.
    explicit ShiftStampsDialog(bool selectionOnly, QWidget *parent = nullptr);

    /// The seconds the field says; nothing while it does not read as a duration other than 0.
    std::optional<double> seconds() const;

    /// The parts, for tests.
    QLineEdit *field() const { return field_; }
    QPushButton *shiftButton() const { return shift_; }

    /// Runs the dialog modally over \a parent; nothing when it is cancelled.
    static std::optional<double> ask(QWidget *parent, bool selectionOnly);

private:
    QLineEdit *field_;
    QPushButton *shift_;
};

} // namespace tavrinol
