// AtomicFileStream: replaces a file with bytes given piece by piece, only once all are on disk.
#include "AtomicFileStream.h"

#include "FileReader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {

namespace {

// Written pieces are handed to the disk once this many bytes wait: a small file is flushed at
// commit() in one go, as before.
constexpr qint64 pushBytes = 256 * 1024;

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

AtomicFileStream::AtomicFileStream(const QString &path,
                                   std::optional<QFileDevice::Permissions> permissions)
    : file_(path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error_ = tr("A folder of that name is in the way.");
            return;
        }
        // QSaveFile would write beside what a link points to and rename over it: a pipe or a
        // device (a note's name turned into a link to /dev/zero) would be replaced by a file.
        if (!S_ISREG(info.st_mode)) {
            error_ = FileReader::notRegularReason(info.st_mode);
            return;
        }
    }
    // Unbuffered: through QSaveFile's buffer a full disk showed only when the buffer was flushed
    // at commit(), which then still renamed the short file over the good one.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error_ = file_.errorString();
        return;
    }
    if (permissions && !file_.setPermissions(*permissions))
        fail();
}

// QSaveFile removes a temporary file that was not committed.
AtomicFileStream::~AtomicFileStream() = default;

void AtomicFileStream::fail()
{
    error_ = file_.errorString();
    file_.cancelWriting();
}

bool AtomicFileStream::append(QByteArrayView bytes)
{
    if (!error_.isEmpty() || done_)
        return false;
    // A write cut short (file size limit, full disk) reports no reason; writing the rest again
    // fails outright, with the system's reason.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 count = file_.write(bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            fail();
            return false;
        }
        written += count;
    }
    written_ += bytes.size();
    if (written_ - pushed_ >= pushBytes) {
        // Only a start: the flush at commit() still waits for all of it and tells what failed.
        // A file system that cannot do this (EINVAL, ESPIPE) is flushed at commit() alone.
        ::sync_file_range(file_.handle(), pushed_, written_ - pushed_, SYNC_FILE_RANGE_WRITE);
        pushed_ = written_;
    }
    return true;
}

bool AtomicFileStream::restart()
{
    if (!error_.isEmpty() || done_)
        return false;
    if (!file_.seek(0) || !file_.resize(0)) {
        fail();
        return false;
    }
    written_ = 0;
    pushed_ = 0;
    return true;
}

QString AtomicFileStream::commit()
{
    if (done_ || !error_.isEmpty())
        return error_;
    done_ = true;
    // QSaveFile ignores what fsync() says; on network and quota-limited file systems that is
    // where a full disk shows.
    while (::fsync(file_.handle()) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL)
            break; // a file system that cannot sync, as QSaveFile allows too
        error_ = qt_error_string(errno);
        file_.cancelWriting();
        return error_;
    }
    // commit() is where a failed rename shows; only then is the write real.
    if (!file_.commit()) {
        error_ = file_.errorString();
        return error_;
    }
    // The rename lives in the folder: until the folder is on disk too, a power cut can bring back
    // the old file, or no file at all where there was none.
    return syncFolderOf(QFileInfo(file_.fileName()).canonicalFilePath());
}

} // namespace tavrinol
