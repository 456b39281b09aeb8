// RecoveryStore: the folder of recovery copies of unsaved notes, written atomically.
#pragma once

#include "RecoveryBase.h"
#include "RecoveryEntry.h"
#include "RecoveryRunLock.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace tavrinol {

/// Keeps one recovery copy per document in a private folder, and lists the copies that runs which
/// ended without cleaning up left behind.
///
/// Folder layout:
/// - "<id>.json", one per document: a JSON object with "recovery" (the layout version, 1), "run"
///   (the id of the run that wrote it), "pid", "originalPath" (empty for an untitled note),
///   "written" (UTC, ISO 8601 with milliseconds) and "text" (the whole Markdown note). One file,
///   so a copy and the file it belongs to are always replaced together.
///   A copy that keeps a journal also has "journal" (the generation of its journal), "lines" and
///   "length" (the note's shape at that point); its "text" may be left out in favour of "base"
///   (the "size" and "blake2b" hash of the note file the journal's edits apply to, and
///   "plainText" when that file is read as plain text).
/// - "<id>.journal", next to such a copy: the edits made since (see RecoveryJournal). A journal
///   of another generation than its copy's, or one without a copy, is never replayed.
/// - "<id>.base", next to a copy whose journal is replayed over the note's file: that file's
///   bytes as they were, so the journal can be replayed once the file is moved, deleted or
///   changed.
/// - "damaged/", copies that could not be read back, kept aside for a person to look at.
/// - "<runId>.lock", one per live run (see RecoveryRunLock); the store takes it on its first write
///   and gives it up when destroyed.
///
/// Every member may be called from any thread.
class RecoveryStore {
public:
    /// $XDG_STATE_HOME/tavrinol/recovery when XDG_STATE_HOME is an absolute path, else
    /// ~/.local/state/tavrinol/recovery.
    static QString defaultFolder();

    /// A store on \a folder; nothing is created on disk until the first write().
    explicit RecoveryStore(QString folder = defaultFolder());
    /// Ends this run: copies still in the folder become leftovers for the next start.
    ~RecoveryStore() = default;

    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    /// The folder the store keeps its files in.
    const QString &folder() const { return m_folder; }

    /// A new unique document id.
    static QString newId();

    /// Atomically replaces the copy \a id with \a noteText, recording \a originalPath (may be
    /// empty), this process and the time. Creates the folder (mode 0700) when missing. Returns
    /// false, leaving any previous copy untouched, when \a id is not a valid id or anything on disk
    /// fails.
    bool write(const QString &id, const QString &originalPath, const QString &noteText);

    /// Atomically replaces the copy \a id with a new generation \a base and starts its journal
    /// with \a records: the base holds \a noteText (the whole Markdown note) unless it is the
    /// note's file. Returns false when \a id is not a valid id or anything on disk fails; a
    /// journal left from before is then never replayed over the new copy.
    bool writeBase(const QString &id, const QString &originalPath, const RecoveryBase &base,
                   const QString &noteText = {}, const QByteArray &records = {});
    /// Appends \a records (see RecoveryJournal) to the journal of \a id and flushes them to disk.
    /// Returns false, appending nothing, when that journal is missing or of another generation
    /// than \a generation, or when the write fails.
    bool append(const QString &id, const QString &generation, const QByteArray &records);

    /// Removes the copy \a id (its journal too). Returns true when no such copy remains (also when
    /// there was none).
    bool remove(const QString &id);

    /// The copies whose writing run has ended, oldest first. Copies of live runs (this one
    /// included) are left out and left alone. A copy of an ended run that cannot be read back
    /// (damaged, or its journal's base gone with no copy of it kept) is moved into the folder's
    /// "damaged" folder, and \a problems, when given, gets a sentence saying what was found and
    /// where it was kept. Also deletes the lock files of ended runs.
    QList<RecoveryEntry> leftovers(QStringList *problems = nullptr);

    /// The copy \a id as it would be recovered (its journal replayed), whichever run wrote it;
    /// nothing when there is no such readable copy.
    std::optional<RecoveryEntry> read(const QString &id) const;

    /// True when \a id can name a copy: letters, digits and '-' only.
    static bool isValidId(const QString &id);

private:
    bool ensureFolder();
    // Keeps a copy of the note's file \a originalPath as "<id>.base" when it still is \a base,
    // and returns the hash the copy's "base" names it by (hexadecimal); empty when it is not.
    QByteArray keepBaseFile(const QString &id, const QString &originalPath,
                            const RecoveryBase &base);
    // Moves the files of copy \a id into the damaged folder; returns that folder.
    QString setAside(const QString &id);
    QString entryPath(const QString &id) const;
    QString journalPath(const QString &id) const;
    bool writeCopy(const QString &id, QJsonObject object);

    const QString m_folder;
    std::mutex m_mutex; // guards m_run's acquisition; writes of distinct ids run in parallel
    RecoveryRunLock m_run;
};

} // namespace tavrinol
