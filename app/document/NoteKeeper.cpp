// NoteKeeper: what keeps one open note from being lost: its recovery copy and the watch on its
// file.
#include "NoteKeeper.h"

#include "RecoveryJournal.h"
#include "RecoveryWriter.h"
#include "TimedNoteDocument.h"

#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QFileInfo>

#include <algorithm>

namespace tavrinol {

namespace {

// A journal is replaced by a full copy once it is larger than this share of the note (and than
// the floor), so replaying it at recovery never costs much more than reading the note.
constexpr qint64 journalShare = 4;
constexpr qint64 journalFloor = 256 * 1024;

bool sameHeader(const NoteSnapshot &a, const NoteSnapshot &b)
{
    return a.duration == b.duration && a.heldRemaining == b.heldRemaining && a.format == b.format &&
           a.stampMode == b.stampMode && a.recording == b.recording && a.mediaFile == b.mediaFile &&
           a.mediaTracks == b.mediaTracks && a.followedTrack == b.followedTrack;
}

} // namespace

NoteKeeper::NoteKeeper(TimedNoteDocument &document, std::shared_ptr<RecoveryStore> store,
                       const QString &recoveryId)
    : QObject(&document), document_(document)
{
    if (!store)
        return;
    // The pool thread calls this; the document's snapshot() reads its mirror off the GUI thread.
    // This keeper dies before the document, and the writer waits for its work when it dies.
    TimedNoteDocument *source = &document;
    recovery_ = std::make_unique<RecoveryWriter>(
        std::move(store), [source] { return source->snapshot(); }, recoveryId);
    // A full copy holds the state of the moment it is handed over, so the records that follow it
    // apply to just that state. Its lines are copied here and freed once written: keeping a copy
    // of a large note's lines beside the editor would double what the note costs.
    recovery_->setFreeze([source] {
        auto state = std::make_shared<NoteSnapshot>(source->snapshot());
        return RecoveryWriter::SnapshotProvider([state] { return std::move(*state); });
    });
    recovery_->setPrepare([this] { prepareWrite(); });
    // Under steady typing a copy is written at least every second, so a crash loses at most
    // about a second of it (the writer's own default lets a long burst wait five seconds).
    setDelays(Delays());
    retry_.setSingleShot(true);
    retry_.setInterval(defaultRetryDelay);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (wanted_ && recovery_)
            recovery_->noteChanged();
    });
    connect(recovery_.get(), &RecoveryWriter::written, this, [this](bool ok) { copyWritten(ok); });
    connect(&document, &TimedNoteDocument::editCommitted, this,
            [this](const NoteEdit *edit) { edited(edit); });
    // The file no longer holds the base the journal's edits apply to, or is not there at all:
    // from now on the copy holds the whole note, so it needs no file to be replayed over.
    const auto baseLeft = [this] {
        isFileContent_ = false;
        leaveFileBase();
    };
    connect(&disk_, &DiskChangeMonitor::changedOnDisk, this, baseLeft);
    connect(&disk_, &DiskChangeMonitor::goneFromDisk, this, baseLeft);
}

NoteKeeper::~NoteKeeper() = default;

void NoteKeeper::setDelays(const Delays &delays)
{
    retry_.setInterval(delays.retry);
    if (recovery_)
        recovery_->setDelays(delays.debounce, delays.longestWait);
}

void NoteKeeper::copyWritten(bool ok)
{
    if (ok) {
        failing_ = false;
        return;
    }
    // Reported after a discard too: the note needs no copy then, and none is tried again.
    if (!wanted_)
        return;
    retry_.start();
    if (!failing_) {
        failing_ = true;
        emit copyFailing();
    }
}

NoteKeeper *NoteKeeper::of(const TimedNoteDocument &document)
{
    return document.findChild<NoteKeeper *>(QString(), Qt::FindDirectChildrenOnly);
}

void NoteKeeper::bindToFile(const QString &path, const DiskChangeMonitor::Fingerprint &read,
                            bool noteIsFile)
{
    disk_.watch(path, read);
    isFileContent_ = noteIsFile;
    if (recovery_)
        recovery_->setOriginalPath(path);
}

void NoteKeeper::saved(const QByteArray &bytes, bool readsBack)
{
    disk_.noteSaved(bytes);
    discardCopy();
    isFileContent_ = readsBack;
}

void NoteKeeper::saved(const DiskChangeMonitor::Fingerprint &saved, bool readsBack,
                       bool changedSince)
{
    disk_.noteSaved(saved);
    if (!changedSince) {
        discardCopy();
        isFileContent_ = readsBack;
        return;
    }
    // The changes made during the save are in the journal, over a base the file no longer holds.
    isFileContent_ = false;
    leaveFileBase();
}

void NoteKeeper::leaveFileBase()
{
    if (isJournalOnFile_ && recovery_ && recovery_->isJournalOpen()) {
        recovery_->startJournal({});
        isJournalOnFile_ = false;
        recovery_->noteChanged();
    }
}

void NoteKeeper::changed()
{
    wanted_ = true;
    if (!recovery_)
        return;
    const NoteEditorController &editor = document_.session().editor();
    openJournal(editor.lineCount(), editor.paragraphs().textLength());
    recovery_->noteChanged();
}

void NoteKeeper::reloaded(const QByteArray &bytes)
{
    disk_.noteRead(bytes);
    discardCopy();
    isFileContent_ = true;
}

void NoteKeeper::discardCopy()
{
    wanted_ = false;
    failing_ = false;
    retry_.stop();
    if (recovery_)
        recovery_->discard();
}

void NoteKeeper::edited(const NoteEdit *edit)
{
    if (!recovery_)
        return;
    if (!edit) {
        // A change that has no record: the next write is a full copy.
        isFileContent_ = false;
        isJournalOnFile_ = false;
        recovery_->startJournal({});
        return;
    }
    // The note before this edit, which is what a new journal starts from.
    const auto inserted = qint64(edit->inserted.size());
    openJournal(edit->lineCount - ParagraphIndex::lineBreakCount(edit->inserted) +
                    edit->removedLineBreaks,
                edit->textLength - inserted + edit->removedLength);
    recovery_->append(RecoveryJournal::edit(*edit));
}

void NoteKeeper::openJournal(qint64 lines, qint64 length)
{
    if (recovery_->isJournalOpen())
        return;
    RecoveryBase base;
    isJournalOnFile_ = isFileContent_ && !disk_.known().hash.isEmpty();
    if (isJournalOnFile_) {
        // Read back as it was opened: a file not named .md is plain text.
        base.filePlainText =
            QFileInfo(disk_.path()).suffix().compare(QLatin1String("md"), Qt::CaseInsensitive) != 0;
        base.fileSize = disk_.known().size;
        base.fileHash = disk_.known().hash;
        base.lineCount = lines;
        base.textLength = length;
    }
    isFileContent_ = false;
    // A new base: the timer, format and mode are recorded again on top of it.
    journaledHeader_.reset();
    recovery_->startJournal(base);
}

void NoteKeeper::prepareWrite()
{
    if (!recovery_->isJournalOpen())
        return;
    // A running timer's time left moves on without any change being reported: each write
    // records where it is, so a recovered note holds it as of the last write.
    NoteSnapshot header = document_.header();
    if (!journaledHeader_ || !sameHeader(*journaledHeader_, header)) {
        recovery_->append(RecoveryJournal::header(header));
        journaledHeader_ = std::move(header);
    }
    const qint64 length = document_.session().editor().paragraphs().textLength();
    if (recovery_->journalSize() > std::max(journalFloor, length / journalShare)) {
        isJournalOnFile_ = false;
        recovery_->startJournal({});
    }
}

void NoteKeeper::flushCopy()
{
    if (!recovery_)
        return;
    // A copy that failed and waits to be tried again is tried once more now.
    if (retry_.isActive() && wanted_) {
        retry_.stop();
        recovery_->noteChanged();
    }
    recovery_->flushNow();
}

} // namespace tavrinol
