// DiskChangeMonitor: tells when the file of an open note is changed on disk by someone else.
#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace tavrinol {

/// Watches one file and compares what is on disk with what the program last read from it or wrote
/// to it. Only a real difference in content is reported: our own saves, touches and rewrites with
/// the same bytes are not. Survives the file being replaced by rename (how editors and sync tools
/// save), which silently ends a plain watch on the file.
///
/// A file event (any event in the file's folder counts, as the folder is watched too) first
/// looks at the file's stamp (FileStamp): the same stamp as when the known content was read or
/// hashed means the same content, and nothing is read. Otherwise the file is read and hashed on
/// the global thread pool, and the result is compared on the GUI thread, unless the file changed
/// again meanwhile, which makes it look once more. GUI thread only.
class DiskChangeMonitor : public QObject {
    Q_OBJECT

public:
    /// How long the monitor lets a burst of file events settle before it looks at the file, so a
    /// file written in pieces is read once, whole.
    static constexpr int settleMilliseconds = 100;

    /// A monitor that watches nothing yet.
    explicit DiskChangeMonitor(QObject *parent = nullptr);

    /// What a content looked like: its size and its ContentHash.
    struct Fingerprint {
        qint64 size = 0;
        QByteArray hash;
        /// The file's stamp while it held this content, when a later look can rely on it
        /// (FileStampSpan::trusted()): finding it again tells the content without reading it.
        std::optional<FileStamp> stamp;
        /// Equal when the contents are: the stamp only tells where and when they were seen.
        friend bool operator==(const Fingerprint &a, const Fingerprint &b)
        {
            return a.size == b.size && a.hash == b.hash;
        }
    };
    /// The fingerprint of \a bytes, without a stamp. Safe on any thread.
    static Fingerprint fingerprint(const QByteArray &bytes);

    /// Starts watching \a path, whose content the program has just read as \a bytesRead. Replaces
    /// any earlier path (a note saved under a new name).
    void watch(const QString &path, const QByteArray &bytesRead)
    {
        watch(path, fingerprint(bytesRead));
    }
    /// The same for content known by its fingerprint \a read (taken where the bytes were read,
    /// with the file's stamp when it held still around the read).
    void watch(const QString &path, const Fingerprint &read);
    /// Stops watching; nothing is reported any more.
    void stop();
    /// The watched path; empty when none.
    const QString &path() const { return m_path; }

    /// The program has read the file again (a reload): \a bytes is now the known content.
    void noteRead(const QByteArray &bytes);
    /// The program has saved \a bytes to the file: call right after the save is committed, on the
    /// GUI thread, so the save's own file events are not taken for someone else's change.
    void noteSaved(const QByteArray &bytes);
    /// The same for bytes known by their fingerprint \a saved (taken where they were written).
    void noteSaved(const Fingerprint &saved);

    /// A save to the file is under way on another thread: until noteSaved() or saveEnded(), the
    /// file is not looked at, so the save's own writes are not taken for someone else's; a look
    /// already begun is dropped. The file is looked at again after either, when events came.
    void saveStarted();
    /// The save under way failed: the file holds what it held, and is watched as before.
    void saveEnded();

    /// True when the file on disk now differs from what was last read or saved, so saving over it
    /// would throw away someone else's change. A file that cannot be read counts as changed; a
    /// file that no longer exists does not (saving loses nothing). Reads and hashes the file on
    /// the calling thread, unless its stamp tells the answer.
    bool hasChangedSinceRead() const;

    /// True once the watched name no longer holds a file (it was moved, renamed or deleted by
    /// another program), until a file is there again.
    bool isGone() const { return m_gone; }

    /// True while file events wait to settle, or the file is being hashed, before the monitor
    /// knows whether it changed.
    bool isCheckPending() const { return m_settle.isActive() || m_hashRunning; }

    /// The content last read or saved (empty before watch()).
    const Fingerprint &known() const { return m_known; }

    /// How many times the file was read and hashed to compare it; a look that its stamp answered
    /// is not counted.
    int hashCount() const { return m_hashCount; }
    /// Runs \a hook on the hashing thread after each background read of the file and before its
    /// bytes are hashed (tests hold a hash there); none by default. Set it while nothing is
    /// hashed.
    void setBeforeHash(std::function<void()> hook) { m_beforeHash = std::move(hook); }

signals:
    /// The file's content on disk has become different from what was last read or saved. Fires
    /// once per new content, however many file events brought it.
    void changedOnDisk();
    /// The watched name no longer holds a file (isGone() is true now).
    void goneFromDisk();
    /// A file is at the watched name again after goneFromDisk(); changedOnDisk() follows when
    /// its content is not the known one.
    void backOnDisk();

private:
    /// What reading the file gave.
    struct Look {
        /// Absent when the file does not exist; an empty hash when it cannot be read.
        std::optional<Fingerprint> content;
        /// Its stamp was the same before and after the read, so the bytes are not torn.
        bool heldStill = false;
    };
    /// Reads and hashes the file at \a path, calling \a beforeHash (when set) in between. Safe on
    /// any thread.
    static Look look(const QString &path, const std::function<void()> &beforeHash);

    void rearm();
    void check();
    void startHash();
    void hashed();
    void compare(const Fingerprint &now);

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    Fingerprint m_known;
    std::optional<Fingerprint> m_reported;
    bool m_gone = false;

    QFutureWatcher<Look> m_hashing;
    bool m_hashRunning = false;
    // Events settled while the file was hashed: the result may be of an older content.
    bool m_lookAgain = false;
    // A save of ours is writing the file; events that came meanwhile are looked at after it.
    bool m_saving = false;
    bool m_checkAfterSave = false;
    // Moves on whenever the known content or the path changes, so a hash begun before is
    // dropped.
    quint64 m_generation = 0;
    quint64 m_hashGeneration = 0;
    mutable int m_hashCount = 0;
    std::function<void()> m_beforeHash;
};

} // namespace tavrinol
