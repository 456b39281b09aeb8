// NoteFileReading: a note file read, fingerprinted and parsed off the GUI thread.
#include "NoteFileReading.h"

#include "StrictUtf8.h"

#include "tavrinol/editor/CoreText.h"

#include <QFile>
#include <QPromise>
#include <QThreadPool>

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {

namespace {

// At most \a limit bytes from the start of the regular file at \a path. Opened without blocking
// and checked to be a regular file once open, as FileReader does, should a pipe or a device
// have taken the file's place.
std::optional<QByteArray> readStart(const QString &path, qint64 limit)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        QByteArray bytes(limit, Qt::Uninitialized);
        qint64 filled = 0;
        bool failed = false;
        while (filled < limit) {
            const ssize_t count = ::read(fd, bytes.data() + filled, size_t(limit - filled));
            if (count < 0 && errno == EINTR)
                continue;
            failed = count < 0;
            if (count <= 0)
                break;
            filled += count;
        }
        if (!failed) {
            bytes.truncate(filled);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

// The header \a start (the first bytes of a file, all of them when it is \a whole) holds, read by
// \a parse; null when \a start is not UTF-8 text.
std::optional<NoteSnapshot> headerOf(QByteArray start, bool whole,
                                     const NoteFileReading::Parse &parse)
{
    if (!whole) {
        // Whole lines only: a line feed never sits inside a UTF-8 sequence. Without one, the
        // first line is longer than these bytes, so it does not open a header.
        const qsizetype end = start.lastIndexOf('\n');
        start.truncate(end < 0 ? 0 : end + 1);
    }
    const std::optional<QString> text = StrictUtf8::decode(start);
    if (!text)
        return std::nullopt;
    NoteSnapshot header = parse(CoreText::view(*text));
    header.lines.clear();
    return header;
}

NoteFileRead readWhole(const QString &path, const NoteFileReading::Parse &parse,
                       const QPromise<NoteFileRead> &promise)
{
    NoteFileRead read;
    FileReader::Bytes file;
    // Between two looks at the file's stamp, so the watch on it can know these bytes by it.
    const FileStampSpan span = FileStampSpan::around(path, [&] { file = FileReader::read(path); });
    if (!file.contents) {
        read.failure = file.failure;
        read.reason = file.reason;
        return read;
    }
    read.bytes = std::move(*file.contents);
    if (promise.isCanceled())
        return read;
    read.fingerprint = DiskChangeMonitor::fingerprint(read.bytes);
    read.fingerprint.stamp = span.trusted();
    if (promise.isCanceled())
        return read;
    {
        // Parsed from the decoded text in place, as a note read at once is.
        const std::optional<QString> text = StrictUtf8::decode(read.bytes);
        if (!text) {
            read.failure = FileReader::Failure::notUtf8;
            return read;
        }
        if (promise.isCanceled())
            return read;
        read.snapshot = parse(CoreText::view(*text));
    }
    if (promise.isCanceled())
        return read;
    read.lines = std::make_shared<NoteEditorController::PreparedLoad>(
        NoteEditorController::prepareLoad(read.snapshot->lines));
    // Freed here, with the decoded text, rather than on the GUI thread.
    std::vector<NoteSnapshot::Line>().swap(read.snapshot->lines);
    // This thread's malloc arena keeps what they took (glibc returns memory of other threads'
    // arenas only when asked); the text the view is about to take would otherwise come on top.
    malloc_trim(0);
    return read;
}

} // namespace

NoteFileReading::NoteFileReading(NoteSnapshot header, QFuture<NoteFileRead> future)
    : header_(std::move(header)), future_(std::move(future)), watcher_(this)
{
    connect(&watcher_, &QFutureWatcherBase::finished, this, &NoteFileReading::finished);
    watcher_.setFuture(future_);
}

NoteFileReading::~NoteFileReading()
{
    // Not waited for: the pool thread sees the cancel between its steps, and a result it still
    // hands in is dropped with the future's last copy.
    watcher_.disconnect(this);
    future_.cancel();
}

std::unique_ptr<NoteFileReading> NoteFileReading::start(const QString &path, Parse parse)
{
    const std::optional<QByteArray> start = readStart(path, headerBytes);
    if (!start)
        return nullptr;
    std::optional<NoteSnapshot> header = headerOf(*start, start->size() < headerBytes, parse);
    if (!header)
        return nullptr;
    auto promise = std::make_shared<QPromise<NoteFileRead>>();
    QFuture<NoteFileRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, parse = std::move(parse)] {
        promise->addResult(readWhole(path, parse, *promise));
        promise->finish();
    });
    return std::unique_ptr<NoteFileReading>(
        new NoteFileReading(std::move(*header), std::move(future)));
}

NoteFileRead NoteFileReading::take()
{
    future_.waitForFinished();
    if (future_.isValid() && future_.resultCount() > 0)
        return future_.takeResult();
    // Only a cancelled reading has no result, and only the destructor cancels.
    NoteFileRead none;
    none.failure = FileReader::Failure::unreadable;
    return none;
}

} // namespace tavrinol
