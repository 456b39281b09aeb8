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
    retry_.setSingleShot(true);
    retry_.setInterval(defaultRetryDelay);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (wanted_ && recovery_)
            recovery_->noteChanged();
    });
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
    connect(recovery_.get(), &RecoveryWriter::written, this, [this](bool ok) { copyWritten(ok); });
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
    wanted_ = true;
    if (recovery_)
        recovery_->noteChanged();
}

void NoteKeeper::discardCopy()
{
    wanted_ = false;
    failing_ = false;
    retry_.stop();
    if (recovery_)
        recovery_->discard();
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
