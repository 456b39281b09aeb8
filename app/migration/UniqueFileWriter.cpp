// UniqueFileWriter: writes bytes to a new file under the first free name of a numbered series.
#include "UniqueFileWriter.h"

#include "AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrinol {

namespace {

// Far more names than anyone keeps; it only stops a folder that refuses every name in a way that
// looks like "taken" from making this loop forever.
constexpr int maximumAttempts = 10000;

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    // A dangling link counts as taken: creating through it would write somewhere else.
    return info.exists() || info.isSymLink();
}

// Creates \a path as a new empty file; fails when anything is already there, saying why in
// \a error.
bool claim(const QString &path, QString &error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    error = file.errorString();
    return false;
}

} // namespace

std::optional<QString> UniqueFileWriter::write(const QString &folder, const QString &stem,
                                               const QString &extension, const QByteArray &contents,
                                               QString *error)
{
    QString failure;
    const auto failed = [&] {
        if (error)
            *error = failure;
        return std::nullopt;
    };
    const QDir directory(folder);
    for (int number = 1; number <= maximumAttempts; ++number) {
        const QString name = number == 1
                                 ? QStringLiteral("%1.%2").arg(stem, extension)
                                 : QStringLiteral("%1 %2.%3").arg(stem).arg(number).arg(extension);
        const QString path = directory.absoluteFilePath(name);
        if (isTaken(path))
            continue;
        if (!claim(path, failure)) {
            // Someone else took the name between the check and the claim: try the next one.
            if (isTaken(path))
                continue;
            return failed();
        }
        failure = AtomicFileWriter::write(path, contents);
        if (!failure.isEmpty()) {
            QFile::remove(path);
            return failed();
        }
        return path;
    }
    failure = QStringLiteral("Every name of the series is taken.");
    return failed();
}

} // namespace tavrinol
