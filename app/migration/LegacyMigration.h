// LegacyMigration: moves the note of the old single-note store into a Markdown note file, once.
#pragma once

#include "AlertPrompt.h"

#include <tavrinol/SessionStore.h>

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

namespace tavrinol {

/// Looks for the note the program used to keep in "Orvalenta/session.json" under the user's data
/// folder, writes it as "Recovered session.md" (or the next free "Recovered session N.md") in the
/// documents folder, tells the user where it went, offers to open it and deletes the old file.
/// Runs on every start and does nothing once the old file is gone. Main thread only.
class LegacyMigration {
    Q_DECLARE_TR_FUNCTIONS(LegacyMigration)

public:
    /// Opens the note file at the given path in a window of its own.
    using OpenFile = std::function<void(const QString &path)>;

    /// What one run did.
    enum class Outcome {
        nothingToRecover, ///< no legacy note, or one that cannot be read: nothing was touched
        discardedEmpty,   ///< the legacy note held no text: its file was deleted
        writeFailed,      ///< the new note file could not be written: the legacy file stays, and
                          ///< the user is told
        recovered,        ///< the new note file was written, shown and the legacy file deleted
    };

    /// The outcome of a run and, for `recovered`, the path of the note file written.
    struct Result {
        Outcome outcome;
        QString recoveredPath;
    };

    /// The alert's message.
    static QString message();
    /// The alert's buttons, in order: "Open It", then "Later".
    static QStringList buttons();
    /// The informative text naming the recovered note file at \a path.
    static QString informativeText(const QString &path);
    /// The alert's message when the note file could not be written.
    static QString failedMessage();
    /// Its informative text: the legacy note stays at \a legacyPath, and writing into \a folder
    /// failed for \a reason.
    static QString failedText(const QString &legacyPath, const QString &folder,
                              const QString &reason);

    /// The store the program used before notes were documents: "Orvalenta/session.json" under
    /// $XDG_DATA_HOME, else ~/.local/share.
    static SessionStore legacyStore();

    /// The folder recovered notes go to: the user's documents folder, or the temporary folder
    /// when the system reports none.
    static QString defaultDocumentsFolder();

    /// Asks the user through \a prompt and opens files through \a openFile. Recovered notes go to
    /// \a documentsFolder, by default defaultDocumentsFolder(); it is created when missing. The
    /// legacy note is read from \a store, by default legacyStore(). Touches no file.
    explicit LegacyMigration(AlertPrompt &prompt, OpenFile openFile,
                             std::optional<QString> documentsFolder = std::nullopt,
                             std::optional<SessionStore> store = std::nullopt);

    /// Runs the migration once: reads the legacy note; deletes it when it holds no text; else
    /// writes it to the next free "Recovered session…md", shows the alert, opens the new file when
    /// the user chooses "Open It", and deletes the legacy file. An existing file of that name is
    /// never replaced. Failures to delete or to open are ignored; a failed write leaves the legacy
    /// file for the next start and says so, and why, in an alert with one button. The alert is
    /// modal: this blocks until answered.
    Result migrateLegacyNote();

private:
    AlertPrompt &prompt_;
    OpenFile openFile_;
    QString documentsFolder_;
    SessionStore store_;
};

} // namespace tavrinol
