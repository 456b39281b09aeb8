// DocumentManager: the one place that opens, saves and closes notes and asks the user about it.
#pragma once

#include "NoteEnvironment.h"
#include "NoteFileReading.h"
#include "NoteKeeper.h"
#include "NoteSaver.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace tavrinol {

class DocumentPrompts;
class NoteWindow;
class RecoveryStore;
struct RecoveryEntry;

/// Keeps one NoteWindow per open note. Opening decodes strictly and refuses with a message that
/// names the file; saving writes atomically and on failure tells why and leaves the note modified;
/// closing a modified note asks Save / Don't Save / Cancel. A note read from a file that is not a
/// ".md" note is never written back in the note format without asking for a name.
///
/// With a recovery store, every changed note has a recovery copy written about a second after its
/// changes, removed once the note is saved or closed without keeping the changes; start() offers
/// the copies that a run which did not end cleanly left behind. A copy that cannot be written is
/// tried again, and the user is warned once, without a modal box, until one is written. The file of
/// every note is watched: an unmodified note reloads when another program changes it, a modified
/// one asks, and saving over a file changed since it was read asks first.
class DocumentManager final : public QObject {
    Q_OBJECT
public:
    /// A manager that asks through \a prompts (which must outlive it), gives every new session
    /// \a environment and keeps recovery copies in \a recovery (none when null).
    DocumentManager(DocumentPrompts &prompts, NoteEnvironment environment,
                    std::shared_ptr<RecoveryStore> recovery = nullptr, QObject *parent = nullptr);
    /// Closes the windows still open without asking; the copies of their unsaved changes are
    /// written first and stay for the next start.
    ~DocumentManager() override;

    /// The recovery delays of every note opened from now on (tests make them short).
    void setRecoveryDelays(const NoteKeeper::Delays &delays) { recoveryDelays_ = delays; }

    /// Files larger than this are read and parsed off the GUI thread: their window shows at once,
    /// read-only and empty, and the note comes in once read. Smaller ones cost less to read than
    /// a window costs to build, and open whole.
    static constexpr qint64 backgroundReadSize = 256 * 1024;

    /// Offers the recovery copies left behind, then opens each of \a paths (those that fail are
    /// reported one by one); with neither, a new note.
    void start(const QStringList &paths);
    /// Asks about each recovery copy a run that did not end cleanly left behind: recovered notes
    /// open modified, bound to their file; a second copy of a file already open opens as a new
    /// note instead, and the user is told. Returns the number recovered.
    int offerRecovery();
    /// A new, empty note in a window of its own, shown.
    NoteWindow *newDocument();
    /// Opens \a path in a window, or brings forward the window that already shows it. Returns the
    /// window, or null after telling the user why the file did not open. A large file is read
    /// off the GUI thread (TimedNoteDocument::isReading()): what can fail before its bytes are
    /// read (no such file, not a regular file, too large, not readable) fails here, at once;
    /// should the rest fail (its text is not UTF-8), the user is told why and the window closes.
    NoteWindow *openFile(const QString &path);
    /// Asks for files and opens them.
    void openWithDialog(NoteWindow *window);
    /// Opens the recent note at \a path; a file that no longer exists is taken off the recent
    /// notes and the user is told so.
    NoteWindow *openRecent(NoteWindow *window, const QString &path);
    /// Saves \a window's note to its file; asks for a name first when it has none or its file is
    /// not a note file. Returns true when the note was written.
    bool save(NoteWindow *window);
    /// Save as the window's Save command does it: the note is taken as it is now and written on
    /// another thread, and the window marked unmodified once it is on disk (unless it changed
    /// meanwhile); a failure is told then. A note without a note file asks for a name and is
    /// saved as save() does. A save asked for while one is under way follows it.
    void saveInBackground(NoteWindow *window);
    /// Asks for a name and saves there. Returns true when the note was written.
    bool saveAs(NoteWindow *window);
    /// Closes every window, asking for each modified one; stops at the first Cancel and returns
    /// false then.
    bool closeAll();
    /// Writes the waiting recovery copy of every modified note now and waits until it is on disk
    /// (or failed): for a program that is about to end without asking.
    void keepUnsavedChanges();

    /// The open windows, oldest first.
    QList<NoteWindow *> windows() const;
    /// The window showing the file at \a path (compared by canonical path), or null.
    NoteWindow *windowForFile(const QString &path) const;

private:
    /// Manages \a window and shows it; its document gets a keeper unless it already has one.
    NoteWindow *addWindow(NoteWindow *window, const QString &recoveryId = {});
    NoteWindow *recover(const RecoveryEntry &entry);
    /// Opens \a path (absolute) in a window while its file is read; null when its first bytes do
    /// not read as UTF-8 text.
    NoteWindow *openWhileReading(const QString &path);
    /// What reading the file of \a window gave: the note is in, or the user is told why not and
    /// the window goes.
    void finishOpening(NoteWindow *window, const NoteFileRead &read);
    /// Why a file whose bytes were read did not open: \a failure and FileReader's \a reason.
    static QString openFailure(FileReader::Failure failure, const QString &reason);
    enum class SaveWait { no, untilWritten };
    /// Saves to \a path; with SaveWait::untilWritten returns whether the note was written, else
    /// whether the save was started.
    bool writeTo(NoteWindow *window, const QString &path, SaveWait wait);
    /// What a save of \a window's note ended with, on disk or not.
    void saveFinished(NoteWindow *window, const NoteSaver::Result &result);
    /// Waits for a save of \a window's note that is under way, and takes its outcome in.
    void waitForSave(NoteWindow *window);
    void fileChangedOnDisk(NoteWindow *window);
    // The window's file was moved, renamed or deleted (\a gone), or is back.
    void fileGoneFromDisk(NoteWindow *window, bool gone);
    /// Tells the user, once per run of failures, that \a window's recovery copy is not written.
    void copyFailing(NoteWindow *window);
    bool reload(NoteWindow *window);
    bool confirmClose(NoteWindow *window);
    QString proposedSavePath(const NoteWindow *window) const;

    DocumentPrompts &prompts_;
    NoteEnvironment environment_;
    std::shared_ptr<RecoveryStore> recovery_;
    NoteKeeper::Delays recoveryDelays_;
    // Removed when a window is destroyed, so every pointer here is alive.
    QList<NoteWindow *> windows_;
    bool closingAll_ = false;
};

} // namespace tavrinol
