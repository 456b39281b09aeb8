// RecoveryRunLock: the lock file that tells other processes this run of the program is still alive.
#pragma once

#include <QString>

namespace tavrinol {

/// A file "<runId>.lock" in the recovery folder, held with an exclusive flock() for as long as this
/// object lives. The kernel drops the lock when the process dies, however it dies, so a lock file
/// that can be locked (or is missing) means its run has ended; process ids, which get reused, are
/// never trusted for that. Not thread-safe: the owner serializes calls.
class RecoveryRunLock {
public:
    /// A lock for a new, unique run in \a folder; nothing is created until acquire().
    explicit RecoveryRunLock(QString folder);
    /// Removes the lock file and releases the lock: from then on this run counts as ended.
    ~RecoveryRunLock();

    RecoveryRunLock(const RecoveryRunLock &) = delete;
    RecoveryRunLock &operator=(const RecoveryRunLock &) = delete;

    /// This run's id (a UUID without braces).
    const QString &runId() const { return m_runId; }

    /// Creates and locks the lock file unless already held. The folder must exist. Returns whether
    /// the lock is held.
    bool acquire();

    /// True while acquire() has succeeded and the lock is held.
    bool isHeld() const { return m_fd >= 0; }

    /// True when some process holds the lock of run \a runId in \a folder. This process's own held
    /// locks count as alive too.
    static bool isAlive(const QString &folder, const QString &runId);

    /// The lock file's name for \a runId.
    static QString fileName(const QString &runId);

private:
    QString m_folder;
    QString m_runId;
    int m_fd = -1;
};

} // namespace tavrinol
