// RecoveryWriter: keeps the recovery copy of one document current, off the GUI thread.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrinol {

class RecoveryStore;

/// Writes a document's recovery copy about a second after it changes, and removes it when the
/// document no longer needs one. Lives on the GUI thread; the snapshot is taken, converted to
/// Markdown and written on a pool thread. The work for one document is serialized and only the
/// latest request counts: a write asks for the snapshot when it starts, so it always writes the
/// newest state, and a removal that follows a write in flight runs after it, so the copy never
/// comes back once discarded.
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
    /// that lets its thread-safe copy lag behind can bring it up to date first.
    void setPrepare(std::function<void()> prepare) { m_prepare = std::move(prepare); }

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
    enum class Job { none, write, remove };

    void requestWrite();
    void request(Job job);
    void drain();
    bool perform(Job job);

    const std::shared_ptr<RecoveryStore> m_store;
    const SnapshotProvider m_provider;
    const QString m_id;
    std::function<void()> m_prepare;
    QTimer m_delay;
    QElapsedTimer m_burst;
    std::chrono::milliseconds m_debounce = defaultDebounce;
    std::chrono::milliseconds m_maxWait = defaultMaxWait;

    mutable std::mutex m_mutex; // guards the fields below, shared with the pool thread
    std::condition_variable m_idle;
    Job m_next = Job::none;
    bool m_running = false;
    bool m_lastOk = true;
    QString m_originalPath;
};

} // namespace tavrinol
