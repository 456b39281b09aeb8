// DocumentPrompts: the questions and messages the document layer puts to the user.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace tavrinol {

/// Everything the document layer asks or tells the user goes through here, so that opening,
/// saving and closing can be tested with scripted answers instead of dialogs.
class DocumentPrompts {
public:
    /// The answers to "save the changes before closing?".
    enum class SaveChoice { save, discard, cancel };

    virtual ~DocumentPrompts();

    /// Asks whether to save the changes of the note named \a documentName before it closes.
    virtual SaveChoice askToSaveChanges(QWidget *window, const QString &documentName) = 0;
    /// Asks for files to open; an empty list when the user cancels.
    virtual QStringList askForFilesToOpen(QWidget *window) = 0;
    /// Asks where to save a note, proposing \a proposedPath; nothing when the user cancels.
    virtual std::optional<QString> askForSavePath(QWidget *window, const QString &proposedPath) = 0;
    /// Tells the user that something failed: \a message names the file, \a reason says why.
    virtual void showError(QWidget *window, const QString &message, const QString &reason) = 0;
};

} // namespace tavrinol
