// DocumentManager: the one place that opens, saves and closes notes and asks the user about it.
#include "DocumentManager.h"
#include "tavrinol/editor/NoteEditorController.h"

#include "DocumentPrompts.h"
#include "FindInNotesDialog.h"
#include "NoteFile.h"
#include "NoteKeeper.h"
#include "NoteSaver.h"
#include "NoteSession.h"
#include "NoteWindow.h"
#include "Preferences.h"
#include "RecentNotes.h"
#include "RecoveryStore.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavrinol {

namespace {

// Whether saving \a window must ask where: a note without a file, one read as plain text, or
// one whose file another program moved or deleted (writing the old name would not put the note
// where the user now keeps it).
bool asksWhereToSave(const NoteWindow &window)
{
    return window.filePath().isEmpty() || !window.writesNoteFormat() || window.isFileGone();
}

bool isNoteFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("md"), Qt::CaseInsensitive) == 0;
}

// A note file is read in the note format; any other file is plain text, whatever it holds.
TimedNoteDocument::FileKind fileKind(bool noteFormat)
{
    return noteFormat ? TimedNoteDocument::FileKind::note : TimedNoteDocument::FileKind::plainText;
}

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

NoteKeeper &keeperOf(const NoteWindow *window)
{
    // addWindow() gives every managed window's document a keeper.
    return *NoteKeeper::of(window->document());
}

} // namespace

DocumentManager::DocumentManager(DocumentPrompts &prompts, NoteEnvironment environment,
                                 std::shared_ptr<RecoveryStore> recovery, QObject *parent)
    : QObject(parent), prompts_(prompts), environment_(std::move(environment)),
      recovery_(std::move(recovery))
{}

DocumentManager::~DocumentManager()
{
    // Windows still open when the manager goes (at exit, or in a test) go with it, unasked: the
    // unsaved changes nobody was asked about stay in their recovery copies.
    keepUnsavedChanges();
    const QList<NoteWindow *> open = windows_;
    for (NoteWindow *window : open) {
        if (!window->isWindowModified())
            keeperOf(window).discardCopy();
        delete window;
    }
}

void DocumentManager::keepUnsavedChanges()
{
    for (NoteWindow *window : windows_)
        waitForSave(window);
    for (NoteWindow *window : windows_)
        if (window->isWindowModified())
            keeperOf(window).flushCopy();
}

void DocumentManager::start(const QStringList &paths)
{
    const int recovered = offerRecovery();
    for (const QString &path : paths)
        openFile(path);
    int reopened = 0;
    if (paths.isEmpty() && Preferences::shared().reopensNotes())
        for (const QString &path : Preferences::shared().notesOpenAtQuit())
            if (openFile(path))
                ++reopened;
    if (paths.isEmpty() && recovered == 0 && reopened == 0)
        newDocument();
}

int DocumentManager::offerRecovery()
{
    if (!recovery_)
        return 0;
    int recovered = 0;
    QStringList problems;
    const QList<RecoveryEntry> entries = recovery_->leftovers(&problems);
    for (const QString &problem : problems)
        prompts_.showError(nullptr, tr("A recovery copy left by an earlier run is damaged."),
                           problem);
    for (const RecoveryEntry &entry : entries) {
        const QString name = entry.originalPath.isEmpty()
                                 ? tr("Untitled")
                                 : QFileInfo(entry.originalPath).fileName();
        const DocumentPrompts::RecoveryChoice choice =
            entry.notice.isEmpty()
                ? prompts_.askToRecover(name, entry.written)
                : prompts_.askToRecoverWithReason(name, entry.written, entry.notice);
        switch (choice) {
        case DocumentPrompts::RecoveryChoice::recover:
            if (recover(entry))
                ++recovered;
            break;
        case DocumentPrompts::RecoveryChoice::discard:
            recovery_->remove(entry.id);
            break;
        case DocumentPrompts::RecoveryChoice::later:
            break;
        }
    }
    return recovered;
}

NoteWindow *DocumentManager::recover(const RecoveryEntry &entry)
{
    std::unique_ptr<TimedNoteDocument> document =
        TimedNoteDocument::fromContents(entry.text.toUtf8(), environment_);
    if (!document)
        return nullptr;
    // Two runs can leave copies of one file. The second is not bound to the file as well: two
    // windows saving over each other would lose one text. It opens as a new note, the user is
    // told, and both texts stay until the user saves or discards them.
    NoteWindow *sharing =
        entry.originalPath.isEmpty() ? nullptr : windowForFile(entry.originalPath);
    const bool bind = !entry.originalPath.isEmpty() && !sharing;
    auto *window = new NoteWindow(std::move(document));
    if (bind)
        window->setFile(entry.originalPath, isNoteFile(entry.originalPath));
    // The window's writer takes the copy over: it stays until the note is saved or discarded.
    addWindow(window, entry.id);
    NoteKeeper &keeper = keeperOf(window);
    if (sharing)
        prompts_.showNotice(
            window, QStringLiteral("“%1” is already open with another recovered copy, so this "
                                   "copy opened as a new note, and both texts are kept. Save the "
                                   "one you want to keep in “%1”.")
                        .arg(sharing->displayName()));
    if (bind) {
        // What is on disk now is what saving would replace, so that is what counts as read.
        const NoteFile::ReadResult file = NoteFile::read(entry.originalPath);
        keeper.bindToFile(entry.originalPath, file.contents.value_or(QByteArray()), false);
    }
    if (bind && !QFileInfo::exists(entry.originalPath))
        window->setFileGone(true);
    if (!entry.notice.isEmpty())
        prompts_.showNotice(window, entry.notice);
    window->setWindowModified(true);
    // Written again by this run at once, so another start does not offer it while it is open here.
    keeper.changed();
    keeper.flushCopy();
    return window;
}

NoteWindow *DocumentManager::newDocument()
{
    auto document = std::make_unique<TimedNoteDocument>(environment_);
    // What the preferences say a new note starts with; loaded, so the note is not modified.
    const Preferences &preferences = Preferences::shared();
    document->session().load(
        NoteSnapshot(1, preferences.defaultDuration(), std::nullopt, preferences.defaultFormat(),
                     preferences.defaultStampMode(), {NoteSnapshot::Line(u"", std::nullopt)}));
    return addWindow(new NoteWindow(std::move(document)));
}

NoteWindow *DocumentManager::openRecent(NoteWindow *window, const QString &path)
{
    if (!QFileInfo::exists(path)) {
        RecentNotes::shared().remove(path);
        prompts_.showError(
            window, QStringLiteral("“%1” could not be opened.").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("It no longer exists, so it was taken off the recent notes."));
        return nullptr;
    }
    return openFile(path);
}

NoteWindow *DocumentManager::openFile(const QString &path)
{
    if (NoteWindow *open = windowForFile(path)) {
        RecentNotes::shared().add(open->filePath());
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // Anything that is not a large, readable regular file fails, or opens, below at once.
    if (info.isFile() && info.isReadable() && info.size() > backgroundReadSize &&
        info.size() <= FileReader::noteSizeLimit)
        if (NoteWindow *window = openWhileReading(absolute))
            return window;
    const QString message = tr("“%1” could not be opened.").arg(QDir::toNativeSeparators(absolute));
    NoteFile::ReadResult file = NoteFile::read(absolute);
    if (!file.contents) {
        prompts_.showError(nullptr, message, file.error);
        return nullptr;
    }
    std::unique_ptr<TimedNoteDocument> document = TimedNoteDocument::fromContents(
        file.contents, environment_, fileKind(isNoteFile(absolute)));
    if (!document) {
        prompts_.showError(nullptr, message, openFailure(FileReader::Failure::notUtf8, {}));
        return nullptr;
    }
    // The keeper takes what it needs of the bytes now, so they are freed before the window loads
    // the note into its editor, when memory peaks; addWindow() then uses this keeper.
    auto *keeper = new NoteKeeper(*document, recovery_);
    keeper->setDelays(recoveryDelays_);
    keeper->bindToFile(absolute, *file.contents);
    file.contents.reset();
    auto *window = new NoteWindow(std::move(document));
    window->setFile(absolute, isNoteFile(absolute));
    addWindow(window);
    RecentNotes::shared().add(absolute);
    return window;
}

NoteWindow *DocumentManager::openWhileReading(const QString &path)
{
    const TimedNoteDocument::FileKind kind = fileKind(isNoteFile(path));
    std::unique_ptr<NoteFileReading> reading = NoteFileReading::start(
        path, [kind](std::u16string_view text) { return TimedNoteDocument::read(text, kind); });
    if (!reading)
        return nullptr;
    std::unique_ptr<TimedNoteDocument> document =
        TimedNoteDocument::fromReading(std::move(reading), environment_, kind);
    TimedNoteDocument &note = *document;
    auto *keeper = new NoteKeeper(note, recovery_);
    keeper->setDelays(recoveryDelays_);
    auto *window = new NoteWindow(std::move(document));
    window->setFile(path, isNoteFile(path));
    connect(&note, &TimedNoteDocument::readFinished, window,
            [this, window](const NoteFileRead &read) { finishOpening(window, read); });
    addWindow(window);
    return window;
}

void DocumentManager::finishOpening(NoteWindow *window, const NoteFileRead &read)
{
    const QString path = window->filePath();
    if (read.failure != FileReader::Failure::none) {
        prompts_.showError(nullptr,
                           tr("“%1” could not be opened.").arg(QDir::toNativeSeparators(path)),
                           openFailure(read.failure, read.reason));
        // The note holds nothing of the file and nothing was changed: the window goes unasked,
        // and is not counted among the notes open at quit.
        window->closeGuard = {};
        window->close();
        return;
    }
    // The fingerprint is of the bytes the note was parsed from, taken where they were read.
    keeperOf(window).bindToFile(path, read.fingerprint);
    RecentNotes::shared().add(path);
    // The whole file's header may name a recording its first bytes did not: the window shows
    // the note's recording as it shows it for a file it is given.
    window->setFile(path, window->writesNoteFormat());
}

QString DocumentManager::openFailure(FileReader::Failure failure, const QString &reason)
{
    if (failure == FileReader::Failure::notUtf8)
        return tr("It is not UTF-8 text, so it cannot be read as a note.");
    return reason;
}

void DocumentManager::openWithDialog(NoteWindow *window)
{
    for (const QString &path : prompts_.askForFilesToOpen(window))
        openFile(path);
}

bool DocumentManager::save(NoteWindow *window)
{
    if (asksWhereToSave(*window))
        return saveAs(window);
    return writeTo(window, window->filePath(), SaveWait::untilWritten);
}

void DocumentManager::saveInBackground(NoteWindow *window)
{
    if (asksWhereToSave(*window)) {
        saveAs(window);
        return;
    }
    NoteSaver &saver = NoteSaver::of(window->document());
    if (saver.isBusy()) {
        // Saved again once the save under way is on disk, so what was typed since goes too.
        if (saver.markFollowUp())
            connect(
                &saver, &NoteSaver::finished, window, [this, window] { saveInBackground(window); },
                Qt::SingleShotConnection);
        return;
    }
    writeTo(window, window->filePath(), SaveWait::no);
}

bool DocumentManager::saveAs(NoteWindow *window)
{
    const std::optional<QString> path = prompts_.askForSavePath(window, proposedSavePath(window));
    if (!path || path->isEmpty())
        return false;
    return writeTo(window, QFileInfo(*path).absoluteFilePath(), SaveWait::untilWritten);
}

void DocumentManager::waitForSave(NoteWindow *window)
{
    NoteSaver::of(window->document()).wait();
}

bool DocumentManager::writeTo(NoteWindow *window, const QString &path, SaveWait wait)
{
    // A note whose file is still read is saved once all of it is in; one whose file failed to
    // read holds none of it, and is never written.
    if (!window->document().finishReading())
        return false;
    // A save under way ends first: what it wrote is what the file is compared with below.
    waitForSave(window);
    NoteKeeper &keeper = keeperOf(window);
    const bool sameFile = path == keeper.disk().path();
    if (sameFile && keeper.disk().hasChangedSinceRead() &&
        !prompts_.askToOverwriteChangedFile(window, window->displayName()))
        return false;
    window->placeRecording(path);
    // Taken at once, whatever the note's size; the bytes are built and written on the saver's
    // thread, and the window, the watch and the copy learn of the save only once it is on disk.
    TimedNoteDocument &document = window->document();
    NoteSaver &saver = NoteSaver::of(document);
    if (sameFile)
        keeper.disk().saveStarted();
    saver.start(path, document.saveSource(), document.revision());
    if (wait == SaveWait::no)
        return true;
    const std::optional<NoteSaver::Result> result = saver.wait();
    return result && result->error.isEmpty();
}

void DocumentManager::saveFinished(NoteWindow *window, const NoteSaver::Result &result)
{
    NoteKeeper &keeper = keeperOf(window);
    const bool sameFile = result.path == keeper.disk().path();
    if (!result.error.isEmpty()) {
        if (sameFile)
            keeper.disk().saveEnded();
        prompts_.showError(
            window, tr("“%1” could not be saved.").arg(QDir::toNativeSeparators(result.path)),
            result.error);
        return;
    }
    // What was typed while the save went on is not in the file: the note stays modified.
    const bool changedSince = window->document().revision() != result.revision;
    if (!sameFile)
        keeper.bindToFile(result.path, result.written, result.readsBack);
    keeper.saved(result.written, result.readsBack, changedSince);
    window->setFile(result.path, true);
    if (!changedSince)
        window->setWindowModified(false);
    RecentNotes::shared().add(result.path);
}

void DocumentManager::fileChangedOnDisk(NoteWindow *window)
{
    const QString name = window->displayName();
    if (!window->isWindowModified()) {
        if (reload(window))
            prompts_.showNotice(
                window, tr("“%1” was changed by another program and has been reloaded.").arg(name));
        return;
    }
    // Keep Mine leaves the file marked as changed, so a later save asks before replacing it.
    if (prompts_.askToReloadChangedFile(window, name) == DocumentPrompts::DiskChoice::reload)
        reload(window);
}

void DocumentManager::fileGoneFromDisk(NoteWindow *window, bool gone)
{
    window->setFileGone(gone);
    if (!gone)
        return;
    prompts_.showNotice(window, tr("“%1” was moved, renamed or deleted by another program. "
                                   "Your text stays here; saving asks where to put it.")
                                    .arg(window->displayName()));
    // The window may now hold the only copy of the text: closing asks, and a recovery copy of
    // the whole note is kept.
    if (!window->isWindowModified()) {
        window->setWindowModified(true);
        keeperOf(window).changed();
    }
}

bool DocumentManager::reload(NoteWindow *window)
{
    const QString path = window->filePath();
    const NoteFile::ReadResult file = NoteFile::read(path);
    const std::optional<std::u16string> text =
        file.contents ? TimedNoteDocument::decodeUtf8(*file.contents) : std::nullopt;
    if (!text) {
        prompts_.showError(
            window, tr("“%1” could not be reloaded.").arg(QDir::toNativeSeparators(path)),
            file.contents ? tr("It is no longer UTF-8 text. The note is kept as it is.")
                          : file.error);
        return false;
    }
    window->document().reload(TimedNoteDocument::read(*text, fileKind(window->writesNoteFormat())));
    window->setWindowModified(false);
    NoteKeeper &keeper = keeperOf(window);
    keeper.reloaded(*file.contents);
    return true;
}

void DocumentManager::copyFailing(NoteWindow *window)
{
    const QString folder = recovery_ ? QDir::toNativeSeparators(recovery_->folder()) : QString();
    prompts_.showWarning(
        window,
        QStringLiteral("Unsaved changes to “%1” cannot be kept safe.").arg(window->displayName()),
        QStringLiteral("Tavrinol cannot write the recovery copy that keeps them if the program "
                       "ends, in %1: the disk may be full or the folder read-only. Tavrinol "
                       "keeps trying; save the note to keep your changes.")
            .arg(folder));
}

QString DocumentManager::proposedSavePath(const NoteWindow *window) const
{
    if (window->filePath().isEmpty())
        return window->displayName() + QStringLiteral(".md");
    // A plain text file keeps its name and folder, with the note file's extension.
    const QFileInfo info(window->filePath());
    if (isNoteFile(window->filePath()))
        return info.absoluteFilePath();
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".md"));
}

bool DocumentManager::confirmClose(NoteWindow *window)
{
    // A save under way ends before the window asks or goes: it may leave the note unmodified,
    // or fail and say so.
    waitForSave(window);
    bool closes = false;
    if (!window->isWindowModified()) {
        keeperOf(window).discardCopy();
        closes = true;
    } else {
        switch (prompts_.askToSaveChanges(window, window->displayName())) {
        case DocumentPrompts::SaveChoice::save:
            closes = save(window);
            break;
        case DocumentPrompts::SaveChoice::discard:
            keeperOf(window).discardCopy();
            closes = true;
            break;
        case DocumentPrompts::SaveChoice::cancel:
            break;
        }
    }
    // Closing the last window ends the program too: its note is the one open at quit.
    if (closes && !closingAll_ && windows_.size() == 1)
        Preferences::shared().setNotesOpenAtQuit(
            window->filePath().isEmpty() ? QStringList() : QStringList{window->filePath()});
    return closes;
}

bool DocumentManager::closeAll()
{
    const QList<NoteWindow *> open = windows();
    // Recorded first (a save while closing may still name a new file, so once more below).
    QStringList paths;
    for (NoteWindow *window : open)
        if (!window->filePath().isEmpty())
            paths << window->filePath();
    closingAll_ = true;
    for (NoteWindow *window : open) {
        if (!window->close()) {
            closingAll_ = false;
            return false;
        }
        if (!window->filePath().isEmpty() && !paths.contains(window->filePath()))
            paths << window->filePath();
    }
    closingAll_ = false;
    Preferences::shared().setNotesOpenAtQuit(paths);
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

NoteWindow *DocumentManager::addWindow(NoteWindow *window, const QString &recoveryId)
{
    if (window->filePath().isEmpty()) {
        // The lowest number no other open note without a file carries, as editors number them.
        int number = 1;
        const auto taken = [this](int n) {
            return std::any_of(windows_.cbegin(), windows_.cend(), [n](const NoteWindow *other) {
                return other->filePath().isEmpty() && other->untitledNumber() == n;
            });
        };
        while (taken(number))
            ++number;
        window->setUntitledNumber(number);
    }
    windows_.append(window);
    // Only the address is compared: the window is no NoteWindow any more when this runs.
    connect(window, &QObject::destroyed, this, [this, window] { windows_.removeAll(window); });
    window->closeGuard = [this, window] { return confirmClose(window); };
    // Export questions and errors go through the same prompts as opening and saving.
    window->setPrompts(&prompts_);
    NoteKeeper *keeper = NoteKeeper::of(window->document());
    if (!keeper) {
        keeper = new NoteKeeper(window->document(), recovery_, recoveryId);
        keeper->setDelays(recoveryDelays_);
    }
    // The copy is written later, from the document's mirror, which its writer brings up to date.
    connect(&window->document(), &TimedNoteDocument::revisionChanged, window, [window, keeper] {
        // Once per key: marking a window that is already marked would set its title again.
        if (!window->isWindowModified())
            window->setWindowModified(true);
        keeper->changed();
    });
    // Keys typed while the note loads go in once it is in: the note is changed from then on, so
    // closing asks about them.
    connect(&window->document().session().editor(), &NoteEditorController::keysHeld, window,
            [window] {
                if (!window->isWindowModified())
                    window->setWindowModified(true);
            });
    connect(&keeper->disk(), &DiskChangeMonitor::changedOnDisk, window,
            [this, window] { fileChangedOnDisk(window); });
    connect(&keeper->disk(), &DiskChangeMonitor::goneFromDisk, window,
            [this, window] { fileGoneFromDisk(window, true); });
    connect(&keeper->disk(), &DiskChangeMonitor::backOnDisk, window,
            [this, window] { fileGoneFromDisk(window, false); });
    connect(keeper, &NoteKeeper::copyFailing, window, [this, window] { copyFailing(window); });
    connect(window, &NoteWindow::newRequested, this, [this] { newDocument(); });
    connect(window, &NoteWindow::openRequested, this, [this, window] { openWithDialog(window); });
    connect(window, &NoteWindow::saveRequested, this, [this, window] { saveInBackground(window); });
    connect(&NoteSaver::of(window->document()), &NoteSaver::finished, window,
            [this, window](const NoteSaver::Result &result) { saveFinished(window, result); });
    connect(window, &NoteWindow::saveAsRequested, this, [this, window] { saveAs(window); });
    connect(window, &NoteWindow::quitRequested, this, [this] { closeAll(); });
    connect(window, &NoteWindow::openRecentRequested, this,
            [this, window](const QString &path) { openRecent(window, path); });
    connect(window, &NoteWindow::openAtLineRequested, this,
            [this](const QString &path, qint64 line) {
                if (NoteWindow *note = openFile(path))
                    FindInNotesDialog::showLine(note->document().session().editor(), line);
            });
    window->document().openAsDocument = [this](const QString &path) {
        return openFile(path) != nullptr;
    };
    window->show();
    return window;
}

} // namespace tavrinol
