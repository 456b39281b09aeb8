// FileReader: reads a whole file that the user named, safely: regular files only, never blocking,
// never past what a note can be.
#include "FileReader.h"

#include "StrictUtf8.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {

QString FileReader::notRegularReason(unsigned mode)
{
    if (S_ISDIR(mode))
        return FileReader::tr("It is a folder, not a regular file.");
    if (S_ISFIFO(mode))
        return FileReader::tr("It is a pipe, not a regular file.");
    if (S_ISSOCK(mode))
        return FileReader::tr("It is a socket, not a regular file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileReader::tr("It is a device, not a regular file.");
    return FileReader::tr("It is not a regular file.");
}

namespace {

FileReader::Bytes failed(FileReader::Failure failure, const QString &reason)
{
    return {std::nullopt, failure, reason};
}

QString tooLargeReason(qint64 limit)
{
    return FileReader::tr("It is larger than %1, more than a note can hold.")
        .arg(QLocale().formattedDataSize(limit, 0));
}

// Names come from the system as bytes and are decoded as UTF-8; bytes that are not UTF-8 become
// U+FFFD, and that path then names no file. True when \a path names nothing for that reason: its
// folder holds an entry whose name decodes to the same text but is other bytes.
bool nameIsUndecodable(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QChar::ReplacementCharacter))
        return false;
    DIR *folder = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!folder)
        return false;
    const QByteArray encoded = QFile::encodeName(name);
    bool found = false;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray raw(entry->d_name);
        if (raw != encoded && QFile::decodeName(raw) == name) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

// Reads what \a fd holds, at most \a limit bytes; \a expected is the size fstat() reported.
FileReader::Bytes readOpened(int fd, qint64 expected, qint64 limit)
{
    // A buffer of the file's size and one byte more, filled in place, so the read that finds the
    // end needs no larger buffer: growing would keep up to half again a large note's size as
    // slack for as long as the bytes are held (an open note keeps them).
    QByteArray contents(expected + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (true) {
        if (filled == contents.size()) {
            // Full: the file grew after fstat().
            if (filled > limit)
                return failed(FileReader::Failure::tooLarge, tooLargeReason(limit));
            contents.resize(std::min(limit + 1, filled + qint64(64 * 1024)));
            if (filled == contents.size())
                return failed(FileReader::Failure::tooLarge, tooLargeReason(limit));
        }
        const ssize_t count =
            ::read(fd, contents.data() + filled, size_t(contents.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failed(FileReader::Failure::unreadable, qt_error_string(errno));
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > limit)
        return failed(FileReader::Failure::tooLarge, tooLargeReason(limit));
    contents.truncate(filled);
    // A file that grew while it was read left the buffer larger than its bytes.
    if (contents.capacity() - filled > 64 * 1024)
        contents.squeeze();
    return {std::move(contents), FileReader::Failure::none, QString()};
}

} // namespace

namespace {

// Opens the regular file at \a path for reading, checked as read() says; gives the descriptor
// (-1 on failure, with \a failed set) and its size.
int openChecked(const QString &path, qint64 limit, qint64 &size, FileReader::Bytes &failure)
{
    using Failure = FileReader::Failure;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // Checked before opening: opening a device can have effects of its own, and a pipe blocks.
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        if (error == ENOENT && nameIsUndecodable(path))
            failure = failed(Failure::undecodableName,
                             FileReader::tr("Its name is not valid UTF-8, and Tavrinol can only "
                                            "open files whose names are. Rename it and open it "
                                            "again."));
        else if (error == ENOENT || error == ENOTDIR)
            failure = failed(Failure::missing, FileReader::tr("The file does not exist."));
        else
            failure = failed(Failure::unreadable, qt_error_string(error));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        failure = failed(Failure::notRegular, FileReader::notRegularReason(info.st_mode));
        return -1;
    }
    if (info.st_size > limit) {
        failure = failed(Failure::tooLarge, tooLargeReason(limit));
        return -1;
    }

    // Without blocking, should a pipe have taken the file's place since the check.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = failed(Failure::unreadable, qt_error_string(errno));
        return -1;
    }
    if (::fstat(fd, &info) != 0)
        failure = failed(Failure::unreadable, qt_error_string(errno));
    else if (!S_ISREG(info.st_mode))
        failure = failed(Failure::notRegular, FileReader::notRegularReason(info.st_mode));
    else if (info.st_size > limit)
        failure = failed(Failure::tooLarge, tooLargeReason(limit));
    else {
        size = info.st_size;
        return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

FileReader::Bytes FileReader::read(const QString &path, qint64 limit)
{
    Bytes result;
    qint64 size = 0;
    const int fd = openChecked(path, limit, size, result);
    if (fd < 0)
        return result;
    result = readOpened(fd, size, limit);
    ::close(fd);
    return result;
}

FileReader::Mapped::~Mapped()
{
    if (m_data)
        ::munmap(const_cast<char *>(m_data), std::size_t(m_size));
}

FileReader::Mapped FileReader::map(const QString &path, qint64 limit)
{
    Mapped result;
    qint64 size = 0;
    const int fd = openChecked(path, limit, size, result.failure);
    if (fd < 0)
        return result;
    if (size == 0) {
        // Nothing to map: an empty file is read as empty bytes.
        ::close(fd);
        result.m_data = nullptr;
        result.m_valid = true;
        return result;
    }
    // All pages at once, straight from the system's cache: no copy, no fault a page.
    void *data = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    const int error = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        result.failure = failed(Failure::unreadable, qt_error_string(error));
        return result;
    }
    result.m_data = static_cast<const char *>(data);
    result.m_size = size;
    result.m_valid = true;
    return result;
}

FileReader::Text FileReader::readText(const QString &path, qint64 limit)
{
    Bytes file = read(path, limit);
    if (!file.contents)
        return {std::nullopt, file.failure, file.reason};
    std::optional<QString> text = StrictUtf8::decode(*file.contents);
    if (!text)
        return {std::nullopt, Failure::notUtf8, FileReader::tr("It is not UTF-8 text.")};
    return {std::move(text), Failure::none, QString()};
}

} // namespace tavrinol
