// FileChanges: the ways other programs change a file on disk, for the tests of watching it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace tavrinol::testing {

inline bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// How editors and sync tools save: a new file beside the old one, renamed over it.
inline bool replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString staging = path + ".tmp";
    return writeInPlace(staging, bytes) && renameFile(staging, path);
}

// Sets the file's modification time to \a nanoseconds since the epoch, as sync tools do; now
// when they are absent.
inline bool setModified(const QString &path, std::optional<qint64> nanoseconds = std::nullopt)
{
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (nanoseconds)
        times[1] = {time_t(*nanoseconds / 1'000'000'000), *nanoseconds % 1'000'000'000};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace tavrinol::testing
