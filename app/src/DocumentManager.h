// DocumentManager: the one place that opens, saves and closes notes and asks the user about it.
#pragma once

#include "SessionEnvironment.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace tavrinol {

class DocumentPrompts;
class NoteWindow;

/// Keeps one NoteWindow per open note. Opening decodes strictly and refuses with a message that
/// names the file; saving writes atomically and on failure tells why and leaves the note modified;
/// closing a modified note asks Save / Don't Save / Cancel. A note read from a file that is not a
/// ".md" note is never written back in the note format without asking for a name.
class DocumentManager final : public QObject {
    Q_OBJECT
public:
    /// A manager that asks through \a prompts (which must outlive it) and gives every new session
    /// \a environment.
    DocumentManager(DocumentPrompts &prompts, SessionEnvironment environment,
                    QObject *parent = nullptr);
    ~DocumentManager() override;

    /// Opens each of \a paths (those that fail are reported one by one); with none, a new note.
    void start(const QStringList &paths);
    /// A new, empty note in a window of its own, shown.
    NoteWindow *newDocument();
    /// Opens \a path in a window, or brings forward the window that already shows it. Returns the
    /// window, or null after telling the user why the file did not open.
    NoteWindow *openFile(const QString &path);
    /// Asks for files and opens them.
    void openWithDialog(NoteWindow *window);
    /// Saves \a window's note to its file; asks for a name first when it has none or its file is
    /// not a note file. Returns true when the note was written.
    bool save(NoteWindow *window);
    /// Asks for a name and saves there. Returns true when the note was written.
    bool saveAs(NoteWindow *window);
    /// Closes every window, asking for each modified one; stops at the first Cancel and returns
    /// false then.
    bool closeAll();

    /// The open windows, oldest first.
    QList<NoteWindow *> windows() const;
    /// The window showing the file at \a path (compared by canonical path), or null.
    NoteWindow *windowForFile(const QString &path) const;

private:
    NoteWindow *addWindow(NoteWindow *window);
    bool writeTo(NoteWindow *window, const QString &path);
    bool confirmClose(NoteWindow *window);
    QString proposedSavePath(const NoteWindow *window) const;

    DocumentPrompts &prompts_;
    SessionEnvironment environment_;
    // Removed when a window is destroyed, so every pointer here is alive.
    QList<NoteWindow *> windows_;
};

} // namespace tavrinol
