// MessageBoxPrompt: AlertPrompt answered by the user through a QMessageBox.
#pragma once

#include "AlertPrompt.h"

class QWidget;

namespace tavrinol {

/// Shows each alert as an application-modal QMessageBox. Needs a QApplication.
class MessageBoxPrompt final : public AlertPrompt {
public:
    /// Alerts are parented to \a parent; without one they are centred on the screen.
    explicit MessageBoxPrompt(QWidget *parent = nullptr);

    int ask(const QString &message, const QString &informativeText,
            const QStringList &buttons) override;

private:
    QWidget *parent_;
};

} // namespace tavrinol
