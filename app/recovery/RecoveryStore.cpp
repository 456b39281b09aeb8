// RecoveryStore: the folder of recovery copies of unsaved notes, written atomically.
#include "RecoveryStore.h"

#include "AtomicFileWriter.h"
#include "ContentHash.h"
#include "FileReader.h"
#include "RecoveryJournal.h"
#include "StrictUtf8.h"
#include "tavrinol/MarkdownNote.h"
#include "tavrinol/NoteReplay.h"
#include "tavrinol/PlainTextNote.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {

namespace {

constexpr int layoutVersion = 1;
const QLatin1String entrySuffix(".json");
const QLatin1String journalSuffix(".journal");
const QLatin1String baseSuffix(".base");
const QLatin1String asideFolder("damaged");

// The hash a journal's base names its file by on disk: the same in every build, whatever the
// running program compares contents with.
QByteArray storedHashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex();
}

// True when \a bytes are the file a journal's base names by its size and hash.
bool holdsBase(const QByteArray &bytes, const QJsonObject &base)
{
    return bytes.size() == base.value(QLatin1String("size")).toInteger(-1) &&
           storedHashOf(bytes) == base.value(QLatin1String("blake2b")).toString().toLatin1();
}

// The note file at \a path, if it still holds the base a journal's edits apply to: the
// bytes, when \a bytes is set, and the note read from them.
std::optional<NoteSnapshot> fileBase(const QString &path, const QJsonObject &base,
                                     QByteArray *bytes = nullptr)
{
    if (path.isEmpty())
        return std::nullopt;
    const FileReader::Bytes file = FileReader::read(path);
    if (!file.contents || !holdsBase(*file.contents, base))
        return std::nullopt;
    // Decoded and read as the note was when it was opened.
    const std::optional<QString> text = StrictUtf8::decode(*file.contents);
    if (!text)
        return std::nullopt;
    if (bytes)
        *bytes = *file.contents;
    const std::u16string_view view(reinterpret_cast<const char16_t *>(text->utf16()),
                                   std::size_t(text->size()));
    if (base.value(QLatin1String("plainText")).toBool())
        return PlainTextNote::snapshot(view);
    return MarkdownNote::snapshot(view);
}

// Why a copy whose note file no longer holds its base is offered from the store's own copy
// of that file.
QString baseNotice(const QString &originalPath)
{
    const QString name = QFileInfo(originalPath).fileName();
    if (!QFileInfo::exists(originalPath))
        return QCoreApplication::translate(
                   "RecoveryStore",
                   "“%1” was moved or deleted since; here is your text as you left it.")
            .arg(name);
    return QCoreApplication::translate("RecoveryStore",
                                       "“%1” changed since; here is your text as you left it.")
        .arg(name);
}

// The note as its copy and journal say it was: the base with every whole record of the journal
// of the copy's generation replayed over it. Nothing when the base cannot be had back as it was;
// \a problem then says why. A base that is had back only from the store's own copy of the
// note's file sets \a notice.
std::optional<QString> replayedText(const QJsonObject &object, const QString &journalPath,
                                    const QString &originalPath, const QString &basePath,
                                    QString *notice, QString *problem)
{
    const QJsonValue text = object.value(QLatin1String("text"));
    const QString generation = object.value(QLatin1String("journal")).toString();
    if (generation.isEmpty())
        return text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
    std::optional<NoteSnapshot> base;
    if (text.isString()) {
        base = MarkdownNote::snapshot(text.toString().toStdU16String());
    } else {
        const QJsonObject fileBaseObject = object.value(QLatin1String("base")).toObject();
        base = fileBase(originalPath, fileBaseObject);
        if (!base) {
            base = fileBase(basePath, fileBaseObject);
            if (base)
                *notice = baseNotice(originalPath);
        }
    }
    if (!base) {
        *problem = QCoreApplication::translate(
                       "RecoveryStore",
                       "Its edits were made to “%1” as it was then, and that file has changed or "
                       "gone since, with no copy of it left to replay them over.")
                       .arg(originalPath);
        return std::nullopt;
    }
    NoteReplay replay(std::move(*base));
    if (replay.lineCount() != object.value(QLatin1String("lines")).toInteger(-1) ||
        replay.textLength() != object.value(QLatin1String("length")).toInteger(-1)) {
        // Edits made to another text would make garbage of it: the copy alone, if it is one.
        if (text.isString())
            return text.toString();
        *problem = QCoreApplication::translate("RecoveryStore",
                                               "Its edits do not fit the text they were made to.");
        return std::nullopt;
    }
    // A journal holds the note's edits: allowed twice a note's size, as a copy is.
    const FileReader::Bytes journal = FileReader::read(journalPath, 2 * FileReader::noteSizeLimit);
    const std::optional<int> applied =
        journal.contents ? RecoveryJournal::replay(*journal.contents, generation, replay)
                         : std::nullopt;
    if (text.isString() && applied.value_or(0) == 0)
        return text.toString(); // nothing to replay: the copy as it was written
    return QString::fromStdU16String(MarkdownNote::text(replay.note()));
}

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

// What reading a copy gave: the entry, or why there is none (\a problem, empty for a file that
// is no copy of ours at all).
std::optional<RecoveryEntry> readEntry(const QString &path, QString *runId, QString *problem)
{
    // A copy holds a whole note, escaped: allowed twice a note's size.
    const FileReader::Bytes file = FileReader::read(path, 2 * FileReader::noteSizeLimit);
    if (!file.contents) {
        // Gone meanwhile: taken over or removed by another run; nothing to tell.
        if (file.failure != FileReader::Failure::missing)
            *problem = file.reason;
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(*file.contents, &parse);
    const QJsonObject object = document.object();
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        *problem = QCoreApplication::translate("RecoveryStore",
                                               "It is not a complete copy (%1 at byte %2).")
                       .arg(parse.errorString())
                       .arg(parse.offset);
        return std::nullopt;
    }
    if (object.value(QLatin1String("recovery")).toInt() != layoutVersion ||
        !object.value(QLatin1String("run")).isString() ||
        (!object.value(QLatin1String("text")).isString() &&
         !object.value(QLatin1String("base")).isObject())) {
        *problem = QCoreApplication::translate(
            "RecoveryStore", "It lacks what a recovery copy holds (its layout, run or text).");
        return std::nullopt;
    }
    *runId = object.value(QLatin1String("run")).toString();
    RecoveryEntry entry;
    const QFileInfo info(path);
    entry.id = info.completeBaseName();
    entry.originalPath = object.value(QLatin1String("originalPath")).toString();
    const QString journalPath = info.dir().filePath(entry.id + journalSuffix);
    std::optional<QString> text =
        replayedText(object, journalPath, entry.originalPath,
                     info.dir().filePath(entry.id + baseSuffix), &entry.notice, problem);
    if (!text)
        return std::nullopt;
    entry.text = std::move(*text);
    entry.written =
        QDateTime::fromString(object.value(QLatin1String("written")).toString(), Qt::ISODateWithMs);
    // The journal's last append is the latest moment the note is known as recovered.
    const QFileInfo journal(journalPath);
    if (!object.value(QLatin1String("journal")).toString().isEmpty() && journal.exists())
        entry.written = std::max(entry.written, journal.lastModified().toUTC());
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

QString RecoveryStore::journalPath(const QString &id) const
{
    return m_folder + QLatin1Char('/') + id + journalSuffix;
}

bool RecoveryStore::write(const QString &id, const QString &originalPath, const QString &noteText)
{
    return writeCopy(id, QJsonObject{{QLatin1String("originalPath"), originalPath},
                                     {QLatin1String("text"), noteText}});
}

bool RecoveryStore::writeBase(const QString &id, const QString &originalPath,
                              const RecoveryBase &base, const QString &noteText,
                              const QByteArray &records)
{
    QJsonObject object{{QLatin1String("originalPath"), originalPath},
                       {QLatin1String("journal"), base.generation},
                       {QLatin1String("lines"), base.lineCount},
                       {QLatin1String("length"), base.textLength}};
    if (base.isFile())
        object.insert(QLatin1String("base"),
                      QJsonObject{{QLatin1String("size"), base.fileSize},
                                  {QLatin1String("blake2b"),
                                   QString::fromLatin1(keepBaseFile(id, originalPath, base))}});
    else
        object.insert(QLatin1String("text"), noteText);
    if (!writeCopy(id, std::move(object)))
        return false;
    // The copy names its generation first, so a crash before the new journal is in place leaves
    // a journal that is not replayed over it.
    return AtomicFileWriter::write(journalPath(id),
                                   RecoveryJournal::start(base.generation) + records,
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        .isEmpty();
}

QByteArray RecoveryStore::keepBaseFile(const QString &id, const QString &originalPath,
                                       const RecoveryBase &base)
{
    // The journal's edits need their base back as it was: the note's file can be moved, deleted
    // or rewritten by another program before anyone reads the journal again. A copy of it is
    // kept beside the journal, taken only when it is still the very base (so a file changed
    // since it was read is never taken for it). The hash stored is of the bytes that were
    // found to be the base, whether or not the copy could be written.
    if (!isValidId(id) || !ensureFolder())
        return {};
    const QString path = m_folder + QLatin1Char('/') + id + baseSuffix;
    const FileReader::Bytes file = FileReader::read(originalPath);
    if (file.contents && file.contents->size() == base.fileSize &&
        ContentHash::of(*file.contents) == base.fileHash) {
        if (!AtomicFileWriter::write(path, *file.contents,
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                 .isEmpty())
            QFile::remove(
                path); // of an older base: never replayed over, as its hash is not this one's
        return storedHashOf(*file.contents);
    }
    // The file is no longer the base: no hash is stored, so nothing is ever replayed over it.
    QFile::remove(path);
    return {};
}

bool RecoveryStore::append(const QString &id, const QString &generation, const QByteArray &records)
{
    if (!isValidId(id))
        return false;
    const int fd =
        ::open(QFile::encodeName(journalPath(id)).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    QByteArray head(512, '\0');
    const ssize_t read = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (read > 0) {
        head.truncate(read);
        ok = RecoveryJournal::generation(head) == generation;
    }
    qsizetype done = 0;
    while (ok && done < records.size()) {
        const ssize_t n = ::write(fd, records.constData() + done, size_t(records.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    // A record cut short by a failed write ends the journal for its reader; the next base
    // copy starts a new one.
    ok = ok && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

bool RecoveryStore::writeCopy(const QString &id, QJsonObject object)
{
    if (!isValidId(id) || !ensureFolder())
        return false;
    object.insert(QLatin1String("recovery"), layoutVersion);
    object.insert(QLatin1String("run"), m_run.runId());
    object.insert(QLatin1String("pid"), QCoreApplication::applicationPid());
    object.insert(QLatin1String("written"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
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
    // The copy goes first: a journal without its copy is never replayed, and is tidied away.
    QFile file(entryPath(id));
    if (!file.remove() && file.exists())
        return false;
    QFile::remove(m_folder + QLatin1Char('/') + id + baseSuffix);
    QFile journal(journalPath(id));
    return journal.remove() || !journal.exists();
}

std::optional<RecoveryEntry> RecoveryStore::read(const QString &id) const
{
    if (!isValidId(id))
        return std::nullopt;
    QString runId;
    QString problem;
    return readEntry(entryPath(id), &runId, &problem);
}

QList<RecoveryEntry> RecoveryStore::leftovers(QStringList *problems)
{
    const QDir dir(m_folder);
    QList<RecoveryEntry> entries;
    const QStringList names = dir.entryList({QLatin1String("*") + entrySuffix}, QDir::Files);
    for (const QString &name : names) {
        QString runId;
        QString problem;
        std::optional<RecoveryEntry> entry = readEntry(dir.filePath(name), &runId, &problem);
        if (entry && isValidId(entry->id) && isValidId(runId)) {
            if (!RecoveryRunLock::isAlive(m_folder, runId))
                entries.append(std::move(*entry));
            continue;
        }
        // A live run's copy is its own to mend: it is rewritten at its next change.
        if (problem.isEmpty() || !isValidId(QFileInfo(name).completeBaseName()) ||
            (!runId.isEmpty() && RecoveryRunLock::isAlive(m_folder, runId)))
            continue;
        // Not dropped: what a crash or a damaged disk left is kept aside for a person to look at.
        const QString kept = setAside(QFileInfo(name).completeBaseName());
        if (problems)
            problems->append(
                QCoreApplication::translate("RecoveryStore",
                                            "A recovery copy could not be read. %1 It was kept "
                                            "in “%2”.")
                    .arg(problem, QDir::toNativeSeparators(kept)));
    }
    // A journal or a copy of a note's file is only ever without its copy while the three are
    // being removed (the copy goes first), so one found alone is left from a removal that did
    // not finish.
    for (const QString &name : dir.entryList(
             {QLatin1String("*") + journalSuffix, QLatin1String("*") + baseSuffix}, QDir::Files)) {
        const QString id = QFileInfo(name).completeBaseName();
        if (isValidId(id) && !dir.exists(id + entrySuffix))
            QFile::remove(dir.filePath(name));
    }
    // The lock of a run that has ended tells nothing any more, whether or not its copies are
    // still here: a copy without a lock is a leftover. A live run's lock is always locked.
    for (const QString &name : dir.entryList({QLatin1String("*.lock")}, QDir::Files)) {
        const QString runId = QFileInfo(name).completeBaseName();
        if (isValidId(runId) && !RecoveryRunLock::isAlive(m_folder, runId))
            QFile::remove(dir.filePath(name));
    }
    std::sort(entries.begin(), entries.end(),
              [](const RecoveryEntry &a, const RecoveryEntry &b) { return a.written < b.written; });
    return entries;
}

QString RecoveryStore::setAside(const QString &id)
{
    const QString aside = m_folder + QLatin1Char('/') + asideFolder;
    makePrivatePath(aside);
    // Named by the moment, so a later damaged copy of the same id does not replace this one.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (const QLatin1String suffix : {entrySuffix, journalSuffix, baseSuffix}) {
        const QString from = m_folder + QLatin1Char('/') + id + suffix;
        if (QFileInfo::exists(from))
            QFile::rename(from, aside + QLatin1Char('/') + id + QLatin1Char('-') + stamp + suffix);
    }
    return aside;
}

} // namespace tavrinol
