// DiskChangeMonitor: tells when the file of an open note is changed on disk by someone else.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace tavrinol {

/// Watches one file and compares what is on disk with what the program last read from it or wrote
/// to it. Only a real difference in content is reported: our own saves, touches and rewrites with
/// the same bytes are not. Survives the file being replaced by rename (how editors and sync tools
/// save), which silently ends a plain watch on the file. GUI thread only.
class DiskChangeMonitor : public QObject {
    Q_OBJECT

public:
    /// How long the monitor lets a burst of file events settle before it looks at the file, so a
    /// file written in pieces is read once, whole.
    static constexpr int settleMilliseconds = 100;

    /// A monitor that watches nothing yet.
    explicit DiskChangeMonitor(QObject *parent = nullptr);

    /// What a content looked like: its size and its BLAKE2b-256 hash.
    struct Fingerprint {
        qint64 size = 0;
        QByteArray hash;
        friend bool operator==(const Fingerprint &, const Fingerprint &) = default;
    };
    /// The fingerprint of \a bytes. Safe on any thread.
    static Fingerprint fingerprint(const QByteArray &bytes);

    /// Starts watching \a path, whose content the program has just read as \a bytesRead. Replaces
    /// any earlier path (a note saved under a new name).
    void watch(const QString &path, const QByteArray &bytesRead)
    {
        watch(path, fingerprint(bytesRead));
    }
    /// The same for content known by its fingerprint \a read (taken where the bytes were read).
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

    /// True when the file on disk now differs from what was last read or saved, so saving over it
    /// would throw away someone else's change. A file that cannot be read counts as changed; a
    /// file that no longer exists does not (saving loses nothing).
    bool hasChangedSinceRead() const;

    /// True while file events wait to settle before the file is looked at.
    bool isCheckPending() const { return m_settle.isActive(); }

    /// The content last read or saved (empty before watch()).
    const Fingerprint &known() const { return m_known; }

signals:
    /// The file's content on disk has become different from what was last read or saved. Fires
    /// once per new content, however many file events brought it.
    void changedOnDisk();

private:
    /// The fingerprint of the file now; absent when it does not exist, empty hash when unreadable.
    std::optional<Fingerprint> onDisk() const;
    void rearm();
    void check();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    Fingerprint m_known;
    std::optional<Fingerprint> m_reported;
};

} // namespace tavrinol
