// NoteFile: reads and writes the bytes of note files, with reasons a person can read.
#include "NoteFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavrinol {

NoteFile::ReadResult NoteFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, tr("The file does not exist.")};
    // Checked before opening: opening a pipe or a device could block or read without end.
    if (!info.isFile())
        return {std::nullopt, tr("It is not a regular file.")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    // Read into a buffer of the file's size: readAll() grows its buffer in steps and keeps the
    // slack, up to half again a large note's size. A file that grew meanwhile is read to its end.
    const qint64 size = file.size();
    QByteArray contents(size, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < size) {
        const qint64 count = file.read(contents.data() + filled, size - filled);
        if (count <= 0)
            break;
        filled += count;
    }
    if (filled < size)
        contents.truncate(filled);
    else
        contents += file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return {std::move(contents), QString()};
}

QString NoteFile::write(const QString &path, const QByteArray &contents)
{
    if (QFileInfo(path).isDir())
        return tr("A folder of that name is in the way.");
    QSaveFile file(path);
    // Unbuffered, so a failing write(2) is seen here, with the system's reason (EFBIG, ENOSPC),
    // not in commit() as "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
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
    // commit() is where a full disk or a failed rename shows; only then is the save real.
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace tavrinol
