// AtomicFileWriter: replaces a file with new bytes only once all of them are on disk.
#include "AtomicFileWriter.h"

#include "FileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {

namespace {

// Flushes the folder that holds \a file to disk; the reason when the system refuses.
QString syncFolderOf(const QString &file)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return QString(); // a folder we may not open can still hold the file; nothing to flush
    int result = 0;
    do {
        result = ::fsync(folder);
    } while (result != 0 && errno == EINTR);
    // EINVAL: a file system that cannot sync a folder.
    const QString reason = result != 0 && errno != EINVAL ? qt_error_string(errno) : QString();
    ::close(folder);
    return reason;
}

} // namespace

QString AtomicFileWriter::write(const QString &path, const QByteArray &contents,
                                std::optional<QFileDevice::Permissions> permissions)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return tr("A folder of that name is in the way.");
        // QSaveFile would write beside what a link points to and rename over it: a pipe or a
        // device (a note's name turned into a link to /dev/zero) would be replaced by a file.
        if (!S_ISREG(info.st_mode))
            return FileReader::notRegularReason(info.st_mode);
    }
    QSaveFile file(path);
    // Unbuffered: through QSaveFile's buffer a full disk showed only when the buffer was flushed
    // at commit(), which then still renamed the short file over the good one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (permissions && !file.setPermissions(*permissions)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // A write cut short (file size limit, full disk) reports no reason; writing the rest again
    // fails outright, with the system's reason.
    for (qint64 written = 0; written < contents.size();) {
        const qint64 count = file.write(contents.constData() + written, contents.size() - written);
        if (count <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        written += count;
    }
    // QSaveFile ignores what fsync() says; on network and quota-limited file systems that is
    // where a full disk shows.
    while (::fsync(file.handle()) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL)
            break; // a file system that cannot sync, as QSaveFile allows too
        const QString reason = qt_error_string(errno);
        file.cancelWriting();
        return reason;
    }
    // commit() is where a failed rename shows; only then is the write real.
    if (!file.commit())
        return file.errorString();
    // The rename lives in the folder: until the folder is on disk too, a power cut can bring back
    // the old file, or no file at all where there was none.
    return syncFolderOf(QFileInfo(path).canonicalFilePath());
}

} // namespace tavrinol
