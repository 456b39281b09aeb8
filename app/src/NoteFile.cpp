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
        return {std::nullopt, QStringLiteral("The file does not exist.")};
    // Checked before opening: opening a pipe or a device could block or read without end.
    if (!info.isFile())
        return {std::nullopt, QStringLiteral("It is not a regular file.")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return {std::move(contents), QString()};
}

QString NoteFile::write(const QString &path, const QByteArray &contents)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("A folder of that name is in the way.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // commit() is where a full disk or a failed rename shows; only then is the save real.
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace tavrinol
