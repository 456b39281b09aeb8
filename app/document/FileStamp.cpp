// FileStamp: which file a path names and when it last changed, as the system tells without
// reading it.
#include "FileStamp.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tavrinol {

namespace {

constexpr qint64 nanosecondsPerSecond = 1'000'000'000;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * nanosecondsPerSecond + qint64(time.tv_nsec);
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // Looked at before it is opened: opening a device can have effects of its own.
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                     nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

qint64 FileStamp::now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

bool FileStamp::isSettledAt(qint64 takenAt) const
{
    const bool wholeSeconds =
        modified % nanosecondsPerSecond == 0 && changed % nanosecondsPerSecond == 0;
    return takenAt - changed >= (wholeSeconds ? coarseTick : fineTick);
}

} // namespace tavrinol
