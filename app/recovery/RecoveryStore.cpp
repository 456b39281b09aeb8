// RecoveryStore: the folder of recovery copies of unsaved notes, written atomically.
#include "RecoveryStore.h"

#include "AtomicFileWriter.h"
#include "FileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace tavrinol {

namespace {

constexpr int layoutVersion = 1;
const QLatin1String entrySuffix(".json");

// Makes every missing folder on the way with mode 0700: recovery copies hold the user's notes.
bool makePrivatePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    qsizetype from = 1;
    while (true) {
        const qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        const QString prefix = slash < 0 ? clean : clean.left(slash);
        if (::mkdir(QFile::encodeName(prefix).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
        from = slash + 1;
    }
    return QFileInfo(clean).isDir();
}

std::optional<RecoveryEntry> readEntry(const QString &path, QString *runId)
{
    // A copy holds a whole note, escaped: allowed twice a note's size.
    const FileReader::Bytes file = FileReader::read(path, 2 * FileReader::noteSizeLimit);
    if (!file.contents)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(*file.contents).object();
    if (object.value(QLatin1String("recovery")).toInt() != layoutVersion ||
        !object.value(QLatin1String("run")).isString() ||
        !object.value(QLatin1String("text")).isString())
        return std::nullopt;
    *runId = object.value(QLatin1String("run")).toString();
    RecoveryEntry entry;
    entry.id = QFileInfo(path).completeBaseName();
    entry.originalPath = object.value(QLatin1String("originalPath")).toString();
    entry.text = object.value(QLatin1String("text")).toString();
    entry.written =
        QDateTime::fromString(object.value(QLatin1String("written")).toString(), Qt::ISODateWithMs);
    entry.pid = object.value(QLatin1String("pid")).toInteger();
    return entry;
}

} // namespace

QString RecoveryStore::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The base-directory rules say a relative path is invalid and must be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.local/state");
    return QDir::cleanPath(base + QLatin1String("/tavrinol/recovery"));
}

RecoveryStore::RecoveryStore(QString folder) : m_folder(std::move(folder)), m_run(m_folder) {}

QString RecoveryStore::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool RecoveryStore::isValidId(const QString &id)
{
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
    });
}

bool RecoveryStore::ensureFolder()
{
    std::lock_guard lock(m_mutex);
    if (m_run.isHeld())
        return QFileInfo(m_folder).isDir();
    // The run's lock must exist before its first copy does, or another process could list that
    // copy as a leftover of a dead run while we are still alive.
    return makePrivatePath(m_folder) && m_run.acquire();
}

QString RecoveryStore::entryPath(const QString &id) const
{
    return m_folder + QLatin1Char('/') + id + entrySuffix;
}

bool RecoveryStore::write(const QString &id, const QString &originalPath, const QString &noteText)
{
    if (!isValidId(id) || !ensureFolder())
        return false;
    const QJsonObject object{
        {QLatin1String("recovery"), layoutVersion},
        {QLatin1String("run"), m_run.runId()},
        {QLatin1String("pid"), QCoreApplication::applicationPid()},
        {QLatin1String("originalPath"), originalPath},
        {QLatin1String("written"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QLatin1String("text"), noteText},
    };
    // Replaced only once the new copy is all on disk: on a full disk the last good copy stays.
    return AtomicFileWriter::write(entryPath(id),
                                   QJsonDocument(object).toJson(QJsonDocument::Indented),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        .isEmpty();
}

bool RecoveryStore::remove(const QString &id)
{
    if (!isValidId(id))
        return false;
    QFile file(entryPath(id));
    return file.remove() || !file.exists();
}

QList<RecoveryEntry> RecoveryStore::leftovers()
{
    const QDir dir(m_folder);
    QList<RecoveryEntry> entries;
    QSet<QString> runsWithCopies;
    const QStringList names = dir.entryList({QLatin1String("*") + entrySuffix}, QDir::Files);
    for (const QString &name : names) {
        QString runId;
        std::optional<RecoveryEntry> entry = readEntry(dir.filePath(name), &runId);
        if (!entry || !isValidId(entry->id) || !isValidId(runId))
            continue;
        runsWithCopies.insert(runId);
        if (!RecoveryRunLock::isAlive(m_folder, runId))
            entries.append(std::move(*entry));
    }
    for (const QString &name : dir.entryList({QLatin1String("*.lock")}, QDir::Files)) {
        const QString runId = QFileInfo(name).completeBaseName();
        if (!runsWithCopies.contains(runId) && !RecoveryRunLock::isAlive(m_folder, runId))
            QFile::remove(dir.filePath(name));
    }
    std::sort(entries.begin(), entries.end(),
              [](const RecoveryEntry &a, const RecoveryEntry &b) { return a.written < b.written; });
    return entries;
}

} // namespace tavrinol
