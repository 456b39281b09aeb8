// AlertPrompt: a modal alert with a message and a row of buttons, behind an interface.
#pragma once

#include <QString>
#include <QStringList>

namespace tavrinol {

/// Start-up code asks the user through this interface, so that it can be tested with scripted
/// answers instead of dialogs.
class AlertPrompt {
public:
    virtual ~AlertPrompt();

    /// Shows \a message with \a informativeText below it and \a buttons, in that
    /// order, and waits for the answer. Returns the index in \a buttons of the chosen button. The
    /// first button is the default; dismissing the alert any other way chooses the last. Gives -1
    /// without asking when \a buttons is empty.
    virtual int ask(const QString &message, const QString &informativeText,
                    const QStringList &buttons) = 0;
};

} // namespace tavrinol
