// NoteKeeper: what keeps one open note from being lost: its recovery copy and the watch on its
// file.
#pragma once

#include "DiskChangeMonitor.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace tavrinol {

class RecoveryStore;
class RecoveryWriter;
class TimedNoteDocument;

/// Made by DocumentManager as a child of the document it keeps, so it is destroyed before the
/// document's state that its recovery writer reads from a pool thread. Without a store it only
/// watches the file. A copy that cannot be written (a full disk, a read-only folder) is tried
/// again, after retryDelay, for as long as the note needs one. GUI thread only.
class NoteKeeper final : public QObject {
    Q_OBJECT
public:
    /// Keeps \a document, whose recovery copy is \a recoveryId in \a store (a new id when empty;
    /// a leftover's id takes that copy over). A null \a store keeps no copies.
    NoteKeeper(TimedNoteDocument &document, std::shared_ptr<RecoveryStore> store,
               const QString &recoveryId = {});
    ~NoteKeeper() override;

    /// The keeper of \a document, or null.
    static NoteKeeper *of(const TimedNoteDocument &document);

    /// The document's recovery writer; null when copies are not kept.
    RecoveryWriter *recovery() const { return recovery_.get(); }
    /// The watch on the note's file.
    DiskChangeMonitor &disk() { return disk_; }

    /// The note now belongs to the file \a path, whose content is \a bytes (opened or saved
    /// under a new name; \a bytes may be empty for a file that does not exist yet).
    void bindToFile(const QString &path, const QByteArray &bytes);
    /// The note was written to its watched file as \a bytes: the copy is no longer needed.
    void saved(const QByteArray &bytes);
    /// The note changed: its copy is written after the recovery delay.
    void changed();
    /// The note needs no copy any more (saved, reloaded, or closed without keeping changes).
    void discardCopy();
    /// Writes a waiting copy now and waits for it: for quitting without asking.
    void flushCopy();

    /// How long a failed copy waits before it is tried again.
    static constexpr std::chrono::milliseconds defaultRetryDelay{5000};
    /// Changes the wait before a failed copy is tried again (tests make it short).
    void setRetryDelay(std::chrono::milliseconds delay) { retry_.setInterval(delay); }

signals:
    /// Writing the copy failed, the first time since the last copy that was written: sent once
    /// per run of failures, not for every retry.
    void copyFailing();

private:
    void copyWritten(bool ok);

    std::unique_ptr<RecoveryWriter> recovery_;
    DiskChangeMonitor disk_;
    QTimer retry_;
    bool wanted_ = false;  // the note has changes that no save or discard has ended
    bool failing_ = false; // the last write failed, and copyFailing() was sent for it
};

} // namespace tavrinol
