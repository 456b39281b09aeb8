// NoteKeeper: what keeps one open note from being lost: its recovery copy and the watch on its
// file.
#pragma once

#include "DiskChangeMonitor.h"

#include "tavrinol/NoteEdit.h"
#include "tavrinol/NoteSnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace tavrinol {

class RecoveryStore;
class RecoveryWriter;
class TimedNoteDocument;

/// Made by DocumentManager as a child of the document it keeps, so it is destroyed before the
/// document's state that its recovery writer reads from a pool thread. Without a store it only
/// watches the file. A copy that cannot be written (a full disk, a read-only folder) is tried
/// again, after retryDelay, for as long as the note needs one. GUI thread only.
///
/// The copy is kept as a journal: each edit of the text and each change of the timer, format or
/// mode is appended as a small record, replayed at recovery over the note's file when the note
/// was unchanged since the file was read or saved (and the file still holds that), else over a
/// full copy. A new full copy is taken once the journal grows past a quarter of the note.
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
    /// under a new name; \a bytes may be empty for a file that does not exist yet). Unless
    /// \a noteIsFile is false (a recovered note), the note holds just what \a bytes hold.
    void bindToFile(const QString &path, const QByteArray &bytes, bool noteIsFile = true)
    {
        bindToFile(path, DiskChangeMonitor::fingerprint(bytes), noteIsFile);
    }
    /// The same for content known by its fingerprint \a read (taken where it was read).
    void bindToFile(const QString &path, const DiskChangeMonitor::Fingerprint &read,
                    bool noteIsFile = true);
    /// The note was written to its watched file as \a bytes: the copy is no longer needed.
    /// \a readsBack tells whether reading \a bytes gives back exactly the note; only then can
    /// the next copy's edits be replayed over the file.
    void saved(const QByteArray &bytes, bool readsBack = true);
    /// The same for a save that ended after the note went on changing: \a saved is the
    /// fingerprint of what was written, and \a changedSince tells whether the note was changed
    /// after the bytes were taken. Such changes still need their copy, which then no longer
    /// rests on the file.
    void saved(const DiskChangeMonitor::Fingerprint &saved, bool readsBack, bool changedSince);
    /// The note was read again from its watched file, which held \a bytes: the copy is no
    /// longer needed.
    void reloaded(const QByteArray &bytes);
    /// The note changed: its copy is written after the recovery delay.
    void changed();
    /// The note needs no copy any more (saved, reloaded, or closed without keeping changes).
    void discardCopy();
    /// Writes a waiting copy now and waits for it: for quitting without asking.
    void flushCopy();

    /// How long a failed copy waits before it is tried again.
    static constexpr std::chrono::milliseconds defaultRetryDelay{5000};

    /// When copies are written: \a debounce after the last change, and at least every
    /// \a longestWait while changes keep coming (so a crash loses at most about that much); a
    /// failed copy is tried again after \a retry. Tests make them short.
    struct Delays {
        std::chrono::milliseconds debounce{1000};
        std::chrono::milliseconds longestWait{1000};
        std::chrono::milliseconds retry = defaultRetryDelay;
    };
    /// Takes \a delays from the next change on.
    void setDelays(const Delays &delays);
    /// Changes the wait before a failed copy is tried again (tests make it short).
    void setRetryDelay(std::chrono::milliseconds delay) { retry_.setInterval(delay); }

signals:
    /// Writing the copy failed, the first time since the last copy that was written: sent once
    /// per run of failures, not for every retry.
    void copyFailing();

private:
    void copyWritten(bool ok);
    void edited(const NoteEdit *edit);
    // Opens the journal when it is not: over the file when the note still is what the file
    // holds (the note then had \a lines lines of \a length units), else over a full copy.
    void openJournal(qint64 lines, qint64 length);
    void prepareWrite();
    // The file no longer holds what the journal's edits apply to: a full copy is its base.
    void leaveFileBase();

    TimedNoteDocument &document_;
    std::unique_ptr<RecoveryWriter> recovery_;
    DiskChangeMonitor disk_;
    QTimer retry_;
    bool wanted_ = false;  // the note has changes that no save or discard has ended
    bool failing_ = false; // the last write failed, and copyFailing() was sent for it
    // The note holds exactly what disk_ knows of its file (no change since it was read or saved).
    bool isFileContent_ = false;
    // The journal has a base over the file (else over a full copy).
    bool isJournalOnFile_ = false;
    // The timer, format and mode the journal last recorded.
    std::optional<NoteSnapshot> journaledHeader_;
};

} // namespace tavrinol
