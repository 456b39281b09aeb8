// RecoveryWriter: keeps the recovery copy of one document current, off the GUI thread.
#pragma once

#include "RecoveryBase.h"

#include "tavrinol/NoteSnapshot.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tavrinol {

class RecoveryStore;

/// Writes a document's recovery copy about a second after it changes, and removes it when the
/// document no longer needs one. Lives on the GUI thread; the work is done on a pool thread,
/// serialized per document, and a removal that follows a write in flight runs after it, so the
/// copy never comes back once discarded.
///
/// A copy is a base and a journal. Without a journal open, every write is a full copy: the
/// snapshot is taken, converted to Markdown and written on the pool thread. Once the owner has
/// opened a journal (startJournal()), it appends the records of each change, and a write only
/// appends what came since the last one: it costs what the changes cost, not what the note
/// costs. A new full copy supersedes work queued before it.
class RecoveryWriter : public QObject {
    Q_OBJECT

public:
    /// Returns the document's state; called on a pool thread, so it must be safe to call from any
    /// thread (the document's mirror snapshot is), and must stay callable until this writer is
    /// destroyed.
    using SnapshotProvider = std::function<NoteSnapshot()>;

    /// How long a change waits for more changes before it is written.
    static constexpr std::chrono::milliseconds defaultDebounce{1000};
    /// The longest a change waits while changes keep coming, so steady typing still gets saved.
    static constexpr std::chrono::milliseconds defaultMaxWait{5000};

    /// A writer for one document, storing in \a store under \a id; an empty \a id makes a new one.
    /// Pass a leftover's id to take that copy over: it then stays until this writer replaces or
    /// discards it.
    RecoveryWriter(std::shared_ptr<RecoveryStore> store, SnapshotProvider provider, QString id = {},
                   QObject *parent = nullptr);
    /// Drops a write that is still waiting for its delay and waits for one in flight to finish.
    ~RecoveryWriter() override;

    /// The id of this document's copy in the store.
    const QString &id() const { return m_id; }

    /// The note file that later copies record as theirs (empty for an untitled note).
    void setOriginalPath(const QString &path);
    /// The path set by setOriginalPath().
    QString originalPath() const;

    /// Called on the GUI thread right before each write is handed to the pool thread, so a source
    /// that lets its thread-safe copy lag behind can bring it up to date first, or append what
    /// a journal still lacks.
    void setPrepare(std::function<void()> prepare) { m_prepare = std::move(prepare); }
    /// Called on the GUI thread when a full copy is handed to the pool thread; returns what that
    /// copy calls there instead of the provider, so it holds exactly the state of that moment.
    void setFreeze(std::function<SnapshotProvider()> freeze) { m_freeze = std::move(freeze); }

    /// The next write starts a new generation of the copy over the note's file as \a base
    /// describes it (its generation is made here), or, when \a base names no file, a full copy,
    /// which then holds every record appended before that write too. Opens the journal.
    void startJournal(const RecoveryBase &base);
    /// True while the copy takes records: from startJournal() until discard() or a write that
    /// failed.
    bool isJournalOpen() const { return m_journalOpen; }
    /// Adds \a records (see RecoveryJournal) for the next write; ignored while no journal is open.
    void append(const QByteArray &records);
    /// The bytes appended since the current generation began.
    qint64 journalSize() const { return m_journalSize; }

    /// Changes the delays (see defaultDebounce and defaultMaxWait); takes effect from the next
    /// change.
    void setDelays(std::chrono::milliseconds debounce, std::chrono::milliseconds maxWait);

    /// Reports a change of the document: (re)starts the delay after which the copy is written.
    void noteChanged();

    /// The document was saved, or closed without changes: cancels a waiting write and removes the
    /// copy once any write in flight is done. Returns at once.
    void discard();

    /// Starts a waiting write now and blocks until all work of this writer is done. Returns whether
    /// the last write or removal succeeded. For quitting and for tests.
    bool flushNow();

    /// True while a change waits for its delay to write it.
    bool isWriteWaiting() const { return m_delay.isActive(); }

signals:
    /// A copy was written (\a ok true) or writing it failed. Delivered on the GUI thread.
    void written(bool ok);
    /// The copy was removed (\a ok true) or removing it failed. Delivered on the GUI thread.
    void removed(bool ok);

private:
    struct Job {
        enum class Kind { fullCopy, fileBase, append, remove } kind = Kind::remove;
        QString generation;
        RecoveryBase base;
        SnapshotProvider provider;
        QByteArray records;
    };

    void requestWrite();
    void request(Job job);
    void drain();
    bool perform(const Job &job);
    void finished(const Job &job, bool ok);

    const std::shared_ptr<RecoveryStore> m_store;
    const SnapshotProvider m_provider;
    const QString m_id;
    std::function<void()> m_prepare;
    std::function<SnapshotProvider()> m_freeze;
    QTimer m_delay;
    QElapsedTimer m_burst;
    std::chrono::milliseconds m_debounce = defaultDebounce;
    std::chrono::milliseconds m_maxWait = defaultMaxWait;
    // The journal as the GUI thread sees it: what the next write hands over.
    bool m_journalOpen = false;
    std::optional<RecoveryBase> m_newBase; // a generation to start at the next write
    QString m_generation;
    QByteArray m_records;
    qint64 m_journalSize = 0;

    mutable std::mutex m_mutex; // guards the fields below, shared with the pool thread
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_running = false;
    bool m_lastOk = true;
    QString m_originalPath;
};

} // namespace tavrinol
