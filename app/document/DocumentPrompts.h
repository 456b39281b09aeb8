// DocumentPrompts: the questions and messages the document layer puts to the user.
#pragma once

#include "TimedExportChoice.h"

#include <QDateTime>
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
    /// Asks where to export the note as text, proposing \a proposedPath; nothing when the user
    /// cancels. Prompts that never export (the command-line helpers) keep this answer: cancel.
    virtual std::optional<QString> askForExportPath(QWidget *window, const QString &proposedPath)
    {
        (void)window;
        (void)proposedPath;
        return std::nullopt;
    }
    /// Asks in which format, on which time base and from which "starts at" offset to export the
    /// note's stamped lines, proposing \a proposed; the recording's time base is offered only
    /// when \a hasRecording. Nothing when the user cancels. Prompts that never export keep this
    /// answer: cancel.
    virtual std::optional<TimedExportChoice>
    askForTimedExport(QWidget *window, const TimedExportChoice &proposed, bool hasRecording)
    {
        (void)window;
        (void)proposed;
        (void)hasRecording;
        return std::nullopt;
    }
    /// Asks where to write an export in \a format, proposing \a proposedPath; nothing when the
    /// user cancels (the default).
    virtual std::optional<QString>
    askForTimedExportPath(QWidget *window, const QString &proposedPath, TimedExport::Format format)
    {
        (void)window;
        (void)proposedPath;
        (void)format;
        return std::nullopt;
    }
    /// Asks by how many seconds to shift the stamps of the selected lines (\a selectionOnly) or
    /// of the whole note; nothing when the user cancels (the default).
    virtual std::optional<double> askForStampShift(QWidget *window, bool selectionOnly)
    {
        (void)window;
        (void)selectionOnly;
        return std::nullopt;
    }
    /// Tells the user that something failed: \a message names the file, \a reason says why.
    virtual void showError(QWidget *window, const QString &message, const QString &reason) = 0;

    /// The answers to "recover the note a run that did not end cleanly left behind?". Later keeps
    /// the recovery copy for the next start.
    enum class RecoveryChoice { recover, discard, later };
    /// The answers to "the file changed on disk while the note has changes of its own".
    enum class DiskChoice { reload, keepMine };

    /// Asks whether to recover the unsaved note \a documentName, last copied at \a written.
    virtual RecoveryChoice askToRecover(const QString &documentName, const QDateTime &written) = 0;
    /// The same for a copy that needs \a reason said with it (its file changed or went away
    /// since). By default the question without the reason.
    virtual RecoveryChoice askToRecoverWithReason(const QString &documentName,
                                                  const QDateTime &written, const QString &reason)
    {
        (void)reason;
        return askToRecover(documentName, written);
    }
    /// Asks whether to reload the modified note \a documentName whose file another program changed.
    virtual DiskChoice askToReloadChangedFile(QWidget *window, const QString &documentName) = 0;
    /// Asks whether to save over the file of \a documentName, which changed since it was read.
    virtual bool askToOverwriteChangedFile(QWidget *window, const QString &documentName) = 0;
    /// Tells the user something happened that needs no answer (a note was reloaded).
    virtual void showNotice(QWidget *window, const QString &message) = 0;
    /// Asks whether a new recording may take the place of the note's recording \a recordingName
    /// (its file stays on disk, but the note's lines no longer play it). Prompts that never
    /// record keep this answer: no.
    virtual bool askToReplaceRecording(QWidget *window, const QString &recordingName)
    {
        (void)window;
        (void)recordingName;
        return false;
    }
    /// Warns the user of a lasting problem that needs no answer now (recovery copies cannot be
    /// written): \a message says what, \a detail why and what to do. Must not block or be modal,
    /// since it comes while the user types. By default a notice.
    virtual void showWarning(QWidget *window, const QString &message, const QString &detail)
    {
        showNotice(window, message + QLatin1Char(' ') + detail);
    }
};

} // namespace tavrinol
