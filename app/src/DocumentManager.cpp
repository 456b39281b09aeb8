// DocumentManager: the one place that opens, saves and closes notes and asks the user about it.
#include "DocumentManager.h"

#include "DocumentPrompts.h"
#include "NoteFile.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"

#include <QDir>
#include <QFileInfo>

namespace tavrinol {

namespace {

// Takes a note from its file to a window and back. New and opened notes both pass through
// addWindow(), which lists the window and ties its requests, its close guard and its document's
// changes to this manager. Both ways of saving end in writeTo(), which clears the modified mark
// once the file is written; closing goes through confirmClose(), which may save first. The list of
// windows is the shared state: openFile() searches it so that a file already open gets no second
// window, and an entry leaves it when its window is destroyed.
bool isNoteFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("md"), Qt::CaseInsensitive) == 0;
}

QString canonical(const QString &path)
{
    // canonicalFilePath() follows symbolic links, so a link and its target count as one file. It
    // is empty for a file that does not exist; the absolute path then still lets an open note be
    // found after its file was deleted.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

} // namespace

DocumentManager::DocumentManager(DocumentPrompts &prompts, SessionEnvironment environment,
                                 QObject *parent)
    : QObject(parent), prompts_(prompts), environment_(std::move(environment))
{}

DocumentManager::~DocumentManager()
{
    // Windows still open when the manager goes (at exit, or in a test) go with it, unasked.
    const QList<NoteWindow *> open = windows_;
    // The loop needs its own copy of the list, because each delete emits destroyed, whose handler
    // takes the window out of windows_.
    for (NoteWindow *window : open)
        delete window;
}

void DocumentManager::start(const QStringList &paths)
{
    for (const QString &path : paths)
        openFile(path);
    if (paths.isEmpty())
        newDocument();
}

NoteWindow *DocumentManager::newDocument()
{
    return addWindow(new NoteWindow(std::make_unique<TimedNoteDocument>(environment_)));
}

NoteWindow *DocumentManager::openFile(const QString &path)
{
    // Looked up before anything is read: the window keeps its text, unsaved changes included, and
    // the file is not loaded again.
    if (NoteWindow *open = windowForFile(path)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString message =
        QStringLiteral("“%1” could not be opened.").arg(QDir::toNativeSeparators(absolute));
    const NoteFile::ReadResult file = NoteFile::read(absolute);
    if (!file.contents) {
        prompts_.showError(nullptr, message, file.error);
        return nullptr;
    }
    std::unique_ptr<TimedNoteDocument> document =
        TimedNoteDocument::fromContents(file.contents, environment_);
    if (!document) {
        prompts_.showError(nullptr, message,
                           QStringLiteral("It is not UTF-8 text, so it cannot be read as a note."));
        return nullptr;
    }
    // Created only after reading and decoding have succeeded, so a file that fails leaves no empty
    // window behind.
    auto *window = new NoteWindow(std::move(document));
    window->setFile(absolute, isNoteFile(absolute));
    return addWindow(window);
}

void DocumentManager::openWithDialog(NoteWindow *window)
{
    for (const QString &path : prompts_.askForFilesToOpen(window))
        openFile(path);
}

bool DocumentManager::save(NoteWindow *window)
{
    // A new note has no path, and one opened from "log.txt" is not in the note format, so both go
    // to the dialog instead of being written over the file.
    if (window->filePath().isEmpty() || !window->writesNoteFormat())
        return saveAs(window);
    return writeTo(window, window->filePath());
}

bool DocumentManager::saveAs(NoteWindow *window)
{
    const std::optional<QString> path = prompts_.askForSavePath(window, proposedSavePath(window));
    if (!path || path->isEmpty())
        return false;
    return writeTo(window, QFileInfo(*path).absoluteFilePath());
}

bool DocumentManager::writeTo(NoteWindow *window, const QString &path)
{
    const QByteArray contents = TimedNoteDocument::fileContents(window->document().snapshot());
    const QString error = NoteFile::write(path, contents);
    // An empty error text means the write succeeded. On failure the window's path and modified
    // mark are left as they were, so a failed save under a new name keeps the old one and closing
    // still asks.
    if (!error.isEmpty()) {
        prompts_.showError(
            window, QStringLiteral("“%1” could not be saved.").arg(QDir::toNativeSeparators(path)),
            error);
        return false;
    }
    window->setFile(path, true);
    window->setWindowModified(false);
    return true;
}

QString DocumentManager::proposedSavePath(const NoteWindow *window) const
{
    if (window->filePath().isEmpty())
        return QStringLiteral("Untitled.md");
    // A plain text file keeps its name and folder, with the note file's extension.
    const QFileInfo info(window->filePath());
    if (isNoteFile(window->filePath()))
        return info.absoluteFilePath();
    // Only the last extension is replaced: "talk.v2.txt" is proposed as "talk.v2.md" in the same
    // folder.
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".md"));
}

bool DocumentManager::confirmClose(NoteWindow *window)
{
    if (!window->isWindowModified())
        return true;
    switch (prompts_.askToSaveChanges(window, window->displayName())) {
    case DocumentPrompts::SaveChoice::save:
        // A save that fails, or whose file dialog is cancelled, returns false, so the window stays
        // open with its changes.
        return save(window);
    case DocumentPrompts::SaveChoice::discard:
        return true;
    case DocumentPrompts::SaveChoice::cancel:
        return false;
    }
    return false;
}

bool DocumentManager::closeAll()
{
    const QList<NoteWindow *> open = windows();
    // Goes over a copy, since closing can take windows out of the list. Those closed before a
    // refusal stay closed, and a failed save stops the loop just as Cancel does.
    for (NoteWindow *window : open)
        if (!window->close())
            return false;
    return true;
}

QList<NoteWindow *> DocumentManager::windows() const
{
    return windows_;
}

NoteWindow *DocumentManager::windowForFile(const QString &path) const
{
    const QString wanted = canonical(path);
    for (NoteWindow *window : windows())
        if (!window->filePath().isEmpty() && canonical(window->filePath()) == wanted)
            return window;
    return nullptr;
}

NoteWindow *DocumentManager::addWindow(NoteWindow *window)
{
    windows_.append(window);
    // Only the address is compared: the window is no NoteWindow any more when this runs.
    connect(window, &QObject::destroyed, this, [this, window] { windows_.removeAll(window); });
    // This callback is no signal connection, so Qt does not drop it when the manager goes. The
    // destructor deletes the listed windows while the manager still exists.
    window->closeGuard = [this, window] { return confirmClose(window); };
    // Connected after the document has been filled from its file, so loading does not mark the
    // note as modified; revisions from here on do.
    connect(&window->document(), &TimedNoteDocument::revisionChanged, window,
            [window] { window->setWindowModified(true); });
    connect(window, &NoteWindow::newRequested, this, [this] { newDocument(); });
    connect(window, &NoteWindow::openRequested, this, [this, window] { openWithDialog(window); });
    connect(window, &NoteWindow::saveRequested, this, [this, window] { save(window); });
    connect(window, &NoteWindow::saveAsRequested, this, [this, window] { saveAs(window); });
    connect(window, &NoteWindow::quitRequested, this, [this] { closeAll(); });
    // Lets a document have another file opened in its own window; the result is false when
    // openFile() has already told the user why it failed.
    window->document().openAsDocument = [this](const QString &path) {
        return openFile(path) != nullptr;
    };
    window->show();
    return window;
}

} // namespace tavrinol
