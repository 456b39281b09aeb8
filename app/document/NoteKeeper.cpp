// NoteKeeper: what keeps one open note from being lost: its recovery copy and the watch on its
// file.
#include "NoteKeeper.h"

#include "RecoveryWriter.h"
#include "TimedNoteDocument.h"

namespace tavrinol {

namespace {

// Under steady typing a copy is written at least this often, so a crash loses at most about a
// second of it (the writer's own default lets a long burst wait five seconds).
constexpr std::chrono::milliseconds longestWait{1000};

} // namespace

NoteKeeper::NoteKeeper(TimedNoteDocument &document, std::shared_ptr<RecoveryStore> store,
                       const QString &recoveryId)
    : QObject(&document)
{
    if (!store)
        return;
    // The pool thread calls this; the document's snapshot() reads its mirror off the GUI thread.
    // This keeper dies before the document, and the writer waits for its work when it dies.
    TimedNoteDocument *source = &document;
    recovery_ = std::make_unique<RecoveryWriter>(
        std::move(store), [source] { return source->snapshot(); }, recoveryId);
    // The mirror's lines follow typing with a delay; a copy must hold the very latest text.
    recovery_->setPrepare([source] { source->updateMirror(); });
    recovery_->setDelays(RecoveryWriter::defaultDebounce, longestWait);
}

NoteKeeper::~NoteKeeper() = default;

NoteKeeper *NoteKeeper::of(const TimedNoteDocument &document)
{
    return document.findChild<NoteKeeper *>(QString(), Qt::FindDirectChildrenOnly);
}

void NoteKeeper::bindToFile(const QString &path, const QByteArray &bytes)
{
    disk_.watch(path, bytes);
    if (recovery_)
        recovery_->setOriginalPath(path);
}

void NoteKeeper::saved(const QByteArray &bytes)
{
    disk_.noteSaved(bytes);
    discardCopy();
}

void NoteKeeper::changed()
{
    if (recovery_)
        recovery_->noteChanged();
}

void NoteKeeper::discardCopy()
{
    if (recovery_)
        recovery_->discard();
}

void NoteKeeper::flushCopy()
{
    if (recovery_)
        recovery_->flushNow();
}

} // namespace tavrinol
