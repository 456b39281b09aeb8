// RecoveryRunLock: the lock file that tells other processes this run of the program is still alive.
#include "RecoveryRunLock.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavrinol {

namespace {

QByteArray nativePath(const QString &folder, const QString &name)
{
    return QFile::encodeName(folder + QLatin1Char('/') + name);
}

} // namespace

RecoveryRunLock::RecoveryRunLock(QString folder)
    : m_folder(std::move(folder)), m_runId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

RecoveryRunLock::~RecoveryRunLock()
{
    if (m_fd < 0)
        return;
    // Unlink while still holding the lock, so no other process ever sees our file unlocked and
    // mistakes us for a crashed run while we are still writing.
    ::unlink(nativePath(m_folder, fileName(m_runId)).constData());
    ::close(m_fd);
}

bool RecoveryRunLock::acquire()
{
    if (m_fd >= 0)
        return true;
    // Lock a private file first and only then rename it into place: a lock file that exists under
    // its real name is always locked while its run lives, so a process that tidies up the locks
    // of ended runs can never remove ours in the moment between creating and locking it.
    const QByteArray staging = nativePath(m_folder, fileName(m_runId) + QLatin1String(".new"));
    const int fd = ::open(staging.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(staging.constData());
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
    if (::rename(staging.constData(), nativePath(m_folder, fileName(m_runId)).constData()) != 0) {
        ::unlink(staging.constData());
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool RecoveryRunLock::isAlive(const QString &folder, const QString &runId)
{
    const int fd = ::open(nativePath(folder, fileName(runId)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // a live run keeps its lock file; a missing one belongs to an ended run
    // A shared lock conflicts only with the owner's exclusive one, so two processes probing the
    // same run at once do not mistake each other for the owner. Any failure counts as alive: a
    // copy that is not offered stays on disk, one wrongly offered could be recovered twice.
    const bool alive = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return alive;
}

QString RecoveryRunLock::fileName(const QString &runId)
{
    return runId + QLatin1String(".lock");
}

} // namespace tavrinol
