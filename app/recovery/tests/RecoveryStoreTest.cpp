// RecoveryStore: folder lookup, atomic copies, and which copies count as left over.
#include "RecoveryStore.h"
#include "ContentHash.h"
#include "LimitedFolder.h"
#include "RecoveryJournal.h"
#include "RecoveryRunLock.h"
#include "tavrinol/MarkdownNote.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tavrinol;

class RecoveryStoreTest : public QObject {
    Q_OBJECT

private slots:
    void defaultFolderFollowsTheEnvironment_data();
    void defaultFolderFollowsTheEnvironment();
    void copiesComeBackAfterTheRunEnds();
    void createsAPrivateFolder();
    void replacingACopyKeepsOneFile();
    void runLockDecidesWhatIsLeftOver_data();
    void runLockDecidesWhatIsLeftOver();
    void damagedCopiesAreSetAsideAndTold();
    void failuresAreReported();
    void fullDiskKeepsTheLastGoodCopy();
    void endedRunsLoseTheirLocks();
    void journalIsReplayedOverItsBase_data();
    void journalIsReplayedOverItsBase();
    void changedFileIsReplacedByItsKeptCopy_data();
    void changedFileIsReplacedByItsKeptCopy();
    void keptCopyIsOnlyOfTheBase();
    void journalOfAnotherGenerationIsNotReplayed();
    void appendNeedsTheJournalOfItsGeneration();
    void journalWithoutItsCopyIsTidiedAway();

private:
    // Puts a copy straight into the folder, past the store's own checks, so a test can choose the
    // run and use ids the store would refuse. The folder must exist already. A QVERIFY that fails
    // in here marks the test as failed but returns only from this helper.
    static void writeForeignCopy(const QString &folder, const QString &id, const QString &runId);
};

void RecoveryStoreTest::writeForeignCopy(const QString &folder, const QString &id,
                                         const QString &runId)
{
    QFile file(folder + QLatin1Char('/') + id + QLatin1String(".json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The run id ties the copy to a lock file. The pid is the same in every test that uses this
    // helper, whether the copy ends up listed or not, so it cannot be what decides that; it is
    // only read back.
    const QJsonObject object{{"recovery", 1},
                             {"run", runId},
                             {"pid", 999999},
                             {"originalPath", "/notes/a.md"},
                             {"written", "2024-03-05T09:15:02.250Z"},
                             {"text", "hello\n"}};
    file.write(QJsonDocument(object).toJson());
}

void RecoveryStoreTest::defaultFolderFollowsTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    const QString fallback = QDir::homePath() + "/.local/state/tavrinol/recovery";
    // The trailing slash is there on purpose: the expected path has a single slash at the join.
    QTest::newRow("set") << QByteArray("/var/state/") << "/var/state/tavrinol/recovery";
    QTest::newRow("unset") << QByteArray() << fallback;
    // The XDG base directory rules want absolute paths, so a relative value has to give the same
    // folder as no value.
    QTest::newRow("relative is ignored") << QByteArray("state") << fallback;
}

void RecoveryStoreTest::defaultFolderFollowsTheEnvironment()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // An empty value in the table stands for a variable that is not set at all.
    if (stateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    const QString folder = RecoveryStore::defaultFolder();
    // The variable goes back before the comparison, because a failing QCOMPARE returns at once and
    // would leave the changed value to the tests that follow.
    qputenv("XDG_STATE_HOME", saved);
    QCOMPARE(folder, expected);
}

void RecoveryStoreTest::copiesComeBackAfterTheRunEnds()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("state/tavrinol/recovery");
    const QString untitled = RecoveryStore::newId();
    const QString named = RecoveryStore::newId();
    QVERIFY(untitled != named);
    // A stamp with milliseconds, a line separator (U+2028) and a character that takes two UTF-16
    // units must all survive the trip through JSON.
    const QString text = QString::fromUtf16(u"---\ntimer: 01:00:00\n---\n\n[00:59:58.250] a\u2028b "
                                            u"\U0001F600\n");
    // The window is a millisecond wider on both sides, so the stored time, kept to the
    // millisecond, cannot fall just outside it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    {
        RecoveryStore store(folder);
        QVERIFY(store.write(untitled, QString(), text));
        QVERIFY(store.write(named, QString::fromUtf16(u"/home/u/Notizen/Übung.md"), "x\n"));
        QCOMPARE(store.leftovers().size(), 0); // our own run is alive
    }
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

    RecoveryStore next(folder);
    QList<RecoveryEntry> entries = next.leftovers();
    QCOMPARE(entries.size(), 2);
    // Entries are looked up by id, since their order follows the time written and two writes in
    // the same millisecond could come in either order.
    const auto byId = [&](const QString &id) {
        return *std::find_if(entries.begin(), entries.end(),
                             [&](const RecoveryEntry &e) { return e.id == id; });
    };
    QCOMPARE(byId(untitled).originalPath, QString());
    QCOMPARE(byId(untitled).text, text);
    QCOMPARE(byId(named).originalPath, QString::fromUtf16(u"/home/u/Notizen/Übung.md"));
    // The pid is that of the process that wrote the copy, and here both runs live in this one.
    QCOMPARE(byId(named).pid, QCoreApplication::applicationPid());
    for (const RecoveryEntry &entry : entries)
        QVERIFY2(entry.written >= before && entry.written <= after,
                 qPrintable(entry.written.toString(Qt::ISODateWithMs)));
    // The list runs from the oldest copy to the newest; equal times are allowed.
    QVERIFY(entries[0].written <= entries[1].written);

    // The copy was written by the run that ended, so this also shows that a later run may remove
    // it.
    QVERIFY(next.remove(untitled));
    QVERIFY(next.remove(untitled)); // already gone is fine
    entries = next.leftovers();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id, named);
}

void RecoveryStoreTest::createsAPrivateFolder()
{
    QTemporaryDir dir;
    // Three levels are missing here, so the store has to make the parents as well, and the loop
    // below checks the permissions of each of them.
    const QString folder = dir.filePath("a/b/recovery");
    RecoveryStore store(folder);
    QVERIFY(!QFileInfo::exists(folder)); // nothing on disk before the first write
    const QString id = RecoveryStore::newId();
    QVERIFY(store.write(id, {}, "x"));
    // Both masks are needed: the owner must have all three rights, and group and others must have
    // none, so that a folder that is merely closed to everybody would fail too.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &path : {dir.filePath("a"), dir.filePath("a/b"), folder}) {
        QCOMPARE(QFileInfo(path).permissions() & ownerOnly, ownerOnly);
        QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
    }
    // For the copy itself only the rights of group and others are checked, as a file has no need
    // to be executable by its owner.
    QCOMPARE(QFileInfo(folder + "/" + id + ".json").permissions() & others,
             QFileDevice::Permissions());
}

void RecoveryStoreTest::replacingACopyKeepsOneFile()
{
    QTemporaryDir dir;
    const QString id = RecoveryStore::newId();
    {
        RecoveryStore store(dir.path());
        QVERIFY(store.write(id, "/a.md", "first"));
        // Same id, but another path and text: both must be taken from the second write, not just
        // the text.
        QVERIFY(store.write(id, "/b.md", "second"));
        // One copy and this run's lock; no temporary files stay behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
    // The store above has gone out of scope, so its run has ended and no longer hides the copy.
    // The one made here lives until the end of this statement.
    const QList<RecoveryEntry> entries = RecoveryStore(dir.path()).leftovers();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].text, QString("second"));
    QCOMPARE(entries[0].originalPath, QString("/b.md"));
}

void RecoveryStoreTest::runLockDecidesWhatIsLeftOver_data()
{
    QTest::addColumn<QString>("lockState");
    QTest::addColumn<bool>("listed");
    // The three rows keep the copy the same and vary only its run's lock: a lock file that exists
    // is not enough to hide a copy, it must also be held.
    QTest::newRow("held by a live run") << "held" << false;
    QTest::newRow("lock file left unlocked (process died)") << "unlocked" << true;
    QTest::newRow("lock file missing") << "missing" << true;
}

void RecoveryStoreTest::runLockDecidesWhatIsLeftOver()
{
    QFETCH(QString, lockState);
    QFETCH(bool, listed);
    QTemporaryDir dir;
    // Another run in this process stands in for another live process: flock() locks belong to
    // the open file, so our probe conflicts with them exactly as with another process's.
    std::unique_ptr<RecoveryRunLock> other = std::make_unique<RecoveryRunLock>(dir.path());
    QVERIFY(other->acquire());
    const QString runId = other->runId();
    const QString lockPath = dir.filePath(RecoveryRunLock::fileName(runId));
    // Ending the run deletes its lock file, which is already the "missing" state. The "unlocked"
    // state is built from it by making the file again under the same name with nobody holding a
    // lock on it.
    if (lockState != "held")
        other.reset(); // removes the lock file
    if (lockState == "unlocked") {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString id = RecoveryStore::newId();
    writeForeignCopy(dir.path(), id, runId);

    RecoveryStore store(dir.path());
    const QList<RecoveryEntry> entries = store.leftovers();
    // With the lock held the list must be empty, although the copy is well formed.
    QCOMPARE(entries.size(), listed ? 1 : 0);
    if (listed) {
        QCOMPARE(entries[0].id, id);
        QCOMPARE(entries[0].originalPath, QString("/notes/a.md"));
        QCOMPARE(entries[0].text, QString("hello\n"));
        // Matches the time that writeForeignCopy() put in, down to the 250 milliseconds and in
        // UTC.
        QCOMPARE(entries[0].written, QDateTime(QDate(2024, 3, 5), QTime(9, 15, 2, 250), Qt::UTC));
        QCOMPARE(entries[0].pid, 999999);
    }
    QVERIFY(QFileInfo::exists(dir.filePath(id + ".json"))); // listing never deletes a copy
}

// A copy that cannot be read back is neither dropped nor offered: it is moved aside, and what was
// found is told. A file whose name is no copy's is left alone.
void RecoveryStoreTest::damagedCopiesAreSetAsideAndTold()
{
    QTemporaryDir dir;
    const QStringList damaged{"notjson.json", "wrongversion.json"};
    for (const QString &name : damaged + QStringList{"bad..id.json"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name == "notjson.json" ? "{ truncated"
                                          : R"({"recovery": 2, "run": "r", "text": "t"})");
    }
    writeForeignCopy(dir.path(), "bad..id", "dead-run");
    writeForeignCopy(dir.path(), "good", "dead-run");

    RecoveryStore store(dir.path());
    QStringList problems;
    const QList<RecoveryEntry> entries = store.leftovers(&problems);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id, QString("good"));
    QCOMPARE(problems.size(), 2);
    const QString aside = dir.filePath("damaged");
    for (const QString &problem : problems)
        QVERIFY2(problem.contains(aside), qPrintable(problem));
    QVERIFY2(problems.join(' ').contains("not a complete copy"), qPrintable(problems.join('\n')));
    QCOMPARE(QDir(aside).entryList(QDir::Files).size(), 2);
    for (const QString &name : damaged)
        QVERIFY(!QFileInfo::exists(dir.filePath(name)));
    QVERIFY(QFileInfo::exists(dir.filePath("bad..id.json")));
    // Told once: the next start finds nothing more to say.
    problems.clear();
    QCOMPARE(store.leftovers(&problems).size(), 1);
    QCOMPARE(problems, QStringList());
}

void RecoveryStoreTest::failuresAreReported()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder below a regular file cannot be made, not even by root.
    RecoveryStore blocked(dir.filePath("file/recovery"));
    QVERIFY(!blocked.write(RecoveryStore::newId(), {}, "text"));
    // A folder that cannot exist gives an empty list, not a failure.
    QCOMPARE(blocked.leftovers().size(), 0);

    RecoveryStore store(dir.path());
    // An id becomes a file name, so the empty one, those with path separators and one with a space
    // are refused, by write() and remove() alike.
    for (const QString &badId : {QString(), QString("../escape"), QString("a/b"), QString("x y")}) {
        QVERIFY2(!store.write(badId, {}, "text"), qPrintable(badId));
        QVERIFY(!store.remove(badId));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath("../escape.json")));
}

// On a full disk the copy that would replace the last good one fails, and the good one stays:
// it used to become a file of no bytes, and nothing was offered after a crash.
void RecoveryStoreTest::fullDiskKeepsTheLastGoodCopy()
{
    testing::LimitedFolder folder;
    qInfo("limited by %s", folder.how());
    const QString id = RecoveryStore::newId();
    {
        RecoveryStore store(folder.path());
        QVERIFY(store.write(id, "/notes/a.md", "the last good copy"));
        // Space runs out only after the first copy is safely in place; the next write uses the
        // same id and would replace it.
        folder.fill();
        QVERIFY(!store.write(id, "/notes/a.md", "the copy that does not fit"));
    }
    const QList<RecoveryEntry> entries = RecoveryStore(folder.path()).leftovers();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].text, QString("the last good copy"));
    // Nor is a temporary file left behind.
    QCOMPARE(QDir(folder.path()).entryList({"*.json*"}, QDir::Files | QDir::Hidden).size(), 1);
}

// A killed run's lock goes at the next start, whether or not it left copies (they are judged
// by the lock being held, not by its file); a live run's stays.
void RecoveryStoreTest::endedRunsLoseTheirLocks()
{
    QTemporaryDir dir;
    const QString stale = dir.filePath("0a-stale.lock");
    const QString used = dir.filePath("0b-used.lock");
    for (const QString &path : {stale, used}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    writeForeignCopy(dir.path(), "copy", "0b-used");
    RecoveryStore store(dir.path());
    QVERIFY(store.write(RecoveryStore::newId(), {}, "mine"));
    QCOMPARE(store.leftovers().size(), 1);
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(!QFileInfo::exists(used));
    QCOMPARE(QDir(dir.path()).entryList({"*.lock"}, QDir::Files).size(), 1); // ours stays
    QCOMPARE(store.leftovers().size(), 1); // and the dead run's copy is still offered
}

namespace {

// The timer of ten minutes comes back as a duration of 600 seconds once the note is recovered. The
// two lines count 5 + 1 + 6 = 12 units: the break between them counts, the one at the end of the
// file does not.
const QByteArray fileBytes("---\ntimer: 00:10:00\n---\n\nfirst\nsecond\n");

// What fileBytes holds, as a base the editor loaded: "first", "second" (2 lines, 12 units).
RecoveryBase fileBase(const QString &generation, const QByteArray &bytes = fileBytes)
{
    RecoveryBase base;
    base.generation = generation;
    base.fileSize = bytes.size();
    base.fileHash = ContentHash::of(bytes);
    base.lineCount = 2;
    base.textLength = 12;
    return base;
}

// The base of a note never saved: its full copy, with no file under it.
RecoveryBase copyBase(const QString &generation)
{
    RecoveryBase base = fileBase(generation);
    // The empty hash is what marks a base that rests on its own full copy; the size and the counts
    // stay as they were.
    base.fileHash.clear();
    return base;
}

// Types " more" at the end of "first", then a new stamped line at the end.
QByteArray twoEdits()
{
    NoteEdit more;
    more.line = 0;
    more.column = 5;
    more.inserted = u" more";
    // An edit carries a stamp entry for each line it leaves behind. No break is inserted here, so
    // there is one entry, and it is empty.
    more.stamps = {std::nullopt};
    more.lineCount = 2;
    // The counts describe the note after the edit: 12 units plus the 5 of " more".
    more.textLength = 17;
    NoteEdit added;
    added.line = 1;
    // Column 6 is the end of "second", so the inserted break starts a new line and splits nothing.
    added.column = 6;
    added.inserted = u"\nthird";
    // Two entries, for "second" without a stamp and for the new line with 42 seconds remaining.
    added.stamps = {std::nullopt, LineStamp(42, std::nullopt, StampMode::countdown)};
    added.lineCount = 3;
    // 17 units after the first edit plus the 6 of "\nthird". These counts build on that edit, so
    // the two records only fit in this order.
    added.textLength = 23;
    // Records are joined with nothing between them, so one append() can carry several.
    return RecoveryJournal::edit(more) + RecoveryJournal::edit(added);
}

std::vector<std::u16string> textsOf(const QString &note)
{
    std::vector<std::u16string> texts;
    // The note is parsed and only the text of its lines kept, so callers can compare lines without
    // depending on how stamps and header are written out.
    for (const NoteSnapshot::Line &line : MarkdownNote::snapshot(note.toStdU16String()).lines)
        texts.push_back(line.text);
    return texts;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

void RecoveryStoreTest::journalIsReplayedOverItsBase_data()
{
    QTest::addColumn<bool>("overFile");
    QTest::newRow("over the note's file") << true;
    QTest::newRow("over a full copy") << false;
}

void RecoveryStoreTest::journalIsReplayedOverItsBase()
{
    QFETCH(bool, overFile);
    QTemporaryDir dir;
    const QString original = dir.filePath("note.md");
    writeBytes(original, fileBytes);
    const QString id = RecoveryStore::newId();
    {
        RecoveryStore store(dir.filePath("recovery"));
        RecoveryBase base = fileBase("g1");
        if (!overFile)
            base.fileHash.clear();
        QVERIFY(store.writeBase(id, original, base, overFile ? QString() : fileBytes));
        QVERIFY(store.append(id, "g1", twoEdits()));
        QCOMPARE(store.read(id)->text.contains("third"), true);
    }
    if (overFile) {
        // The copy names the file by its BLAKE2b-256, whatever hash the program compares
        // contents with, so that every build reads it alike.
        QFile copy(dir.filePath("recovery/" + id + ".json"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QJsonObject stored =
            QJsonDocument::fromJson(copy.readAll()).object().value("base").toObject();
        QCOMPARE(stored.value("blake2b").toString().toLatin1(),
                 QCryptographicHash::hash(fileBytes, QCryptographicHash::Blake2b_256).toHex());
        QCOMPARE(stored.value("size").toInteger(), fileBytes.size());
    }
    const QList<RecoveryEntry> entries = RecoveryStore(dir.filePath("recovery")).leftovers();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].originalPath, original);
    QCOMPARE(textsOf(entries[0].text),
             (std::vector<std::u16string>{u"first more", u"second", u"third"}));
    const NoteSnapshot recovered = MarkdownNote::snapshot(entries[0].text.toStdU16String());
    QCOMPARE(recovered.lines[2].stamp->remaining, std::optional<double>(42));
    QCOMPARE(recovered.duration, 600.0);
}

// The file was changed, replaced or deleted by someone else after the journal began: its edits
// would make garbage of the file as it is now, so they are replayed over the copy of the file
// the store kept, and the offer says why. Without that copy either, nothing can be rebuilt: the
// files are set aside and that is told, never dropped.
void RecoveryStoreTest::changedFileIsReplacedByItsKeptCopy_data()
{
    QTest::addColumn<QByteArray>("nowOnDisk"); // empty: the file is gone
    QTest::addColumn<bool>("keptCopyLost");
    QTest::addColumn<QString>("reason");
    const QByteArray changed("---\ntimer: 00:10:00\n---\n\nfirst\nsecond!\n");
    QTest::newRow("changed") << changed << false << "“note.md” changed since";
    QTest::newRow("same size") << QByteArray("---\ntimer: 00:10:00\n---\n\nfirst\nsecont\n")
                               << false << "“note.md” changed since";
    QTest::newRow("gone") << QByteArray() << false << "“note.md” was moved or deleted since";
    QTest::newRow("changed, no kept copy") << changed << true << "";
}

void RecoveryStoreTest::changedFileIsReplacedByItsKeptCopy()
{
    QFETCH(QByteArray, nowOnDisk);
    QFETCH(bool, keptCopyLost);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString original = dir.filePath("note.md");
    writeBytes(original, fileBytes);
    const QString id = RecoveryStore::newId();
    {
        RecoveryStore store(dir.filePath("recovery"));
        QVERIFY(store.writeBase(id, original, fileBase("g1")));
        QVERIFY(store.append(id, "g1", twoEdits()));
    }
    if (nowOnDisk.isEmpty())
        QVERIFY(QFile::remove(original));
    else
        writeBytes(original, nowOnDisk);
    if (keptCopyLost)
        QVERIFY(QFile::remove(dir.filePath("recovery/" + id + ".base")));
    RecoveryStore next(dir.filePath("recovery"));
    QStringList problems;
    const QList<RecoveryEntry> entries = next.leftovers(&problems);
    if (keptCopyLost) {
        QCOMPARE(entries.size(), 0);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(original), qPrintable(problems[0]));
        QCOMPARE(QDir(dir.filePath("recovery/damaged")).entryList(QDir::Files).size(), 2);
        return;
    }
    QCOMPARE(problems, QStringList());
    QCOMPARE(entries.size(), 1);
    QVERIFY2(entries[0].notice.startsWith(reason), qPrintable(entries[0].notice));
    QCOMPARE(textsOf(entries[0].text),
             (std::vector<std::u16string>{u"first more", u"second", u"third"}));
}

// A base that is no longer the file when the journal starts (changed before the first copy) is
// never kept as its copy.
void RecoveryStoreTest::keptCopyIsOnlyOfTheBase()
{
    QTemporaryDir dir;
    const QString original = dir.filePath("note.md");
    writeBytes(original, "something else by now\n");
    const QString id = RecoveryStore::newId();
    RecoveryStore store(dir.filePath("recovery"));
    QVERIFY(store.writeBase(id, original, fileBase("g1")));
    QVERIFY(!QFileInfo::exists(dir.filePath("recovery/" + id + ".base")));
    QVERIFY(store.remove(id));
    QCOMPARE(QDir(dir.filePath("recovery")).entryList({"*.json", "*.journal", "*.base"}).size(), 0);
}

// A crash between writing a new full copy and starting its journal leaves the old journal: the
// copy is offered as it is, without the old edits replayed over it.
void RecoveryStoreTest::journalOfAnotherGenerationIsNotReplayed()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("recovery");
    const QString id = RecoveryStore::newId();
    {
        RecoveryStore store(folder);
        RecoveryBase base = copyBase("g1");
        QVERIFY(store.writeBase(id, {}, base, fileBytes));
        QVERIFY(store.append(id, "g1", twoEdits()));
        // The journal has to be read now, since the next writeBase() starts a new one for the same
        // id.
        const QByteArray oldJournal = [&] {
            QFile file(folder + "/" + id + ".journal");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        base.generation = "g2";
        QVERIFY(store.writeBase(id, {}, base, fileBytes));
        // Putting the old bytes back gives the state after such a crash: the copy says "g2" while
        // its journal still says "g1".
        writeBytes(folder + "/" + id + ".journal", oldJournal);
    }
    const QList<RecoveryEntry> entries = RecoveryStore(folder).leftovers();
    QCOMPARE(entries.size(), 1);
    // The text must equal the base to the byte, without " more" or "third".
    QCOMPARE(entries[0].text, QString::fromUtf8(fileBytes));
}

void RecoveryStoreTest::appendNeedsTheJournalOfItsGeneration()
{
    QTemporaryDir dir;
    RecoveryStore store(dir.filePath("recovery"));
    const QString id = RecoveryStore::newId();
    QVERIFY(!store.append(id, "g1", twoEdits())); // no journal yet
    RecoveryBase base = copyBase("g1");
    QVERIFY(store.writeBase(id, {}, base, fileBytes));
    // A journal that was just started already has a size, so later sizes are measured against this
    // one.
    const qint64 started = QFileInfo(dir.filePath("recovery/" + id + ".journal")).size();
    QVERIFY(!store.append(id, "g0", twoEdits()));
    // A refused append must leave the journal as it was, with no part of the records added.
    QCOMPARE(QFileInfo(dir.filePath("recovery/" + id + ".journal")).size(), started);
    QVERIFY(!store.append("bad/id", "g1", twoEdits()));
    QVERIFY(store.append(id, "g1", twoEdits()));
    // The records go in unchanged and nothing is added around them, so the journal grows by
    // exactly their length.
    QCOMPARE(QFileInfo(dir.filePath("recovery/" + id + ".journal")).size(),
             started + twoEdits().size());
}

// Removing a copy deletes it before its journal; a run that ended in between leaves the journal
// alone, which the next listing deletes.
void RecoveryStoreTest::journalWithoutItsCopyIsTidiedAway()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("recovery");
    const QString id = RecoveryStore::newId();
    {
        RecoveryStore store(folder);
        RecoveryBase base = copyBase("g1");
        QVERIFY(store.writeBase(id, {}, base, fileBytes));
    }
    // Only the copy is deleted, by hand, which leaves the state of a removal that stopped halfway.
    QVERIFY(QFile::remove(folder + "/" + id + ".json"));
    RecoveryStore next(folder);
    // This call does the tidying that the next check looks for, so it has to come first.
    QCOMPARE(next.leftovers().size(), 0);
    QVERIFY(!QFileInfo::exists(folder + "/" + id + ".journal"));
}

QTEST_GUILESS_MAIN(RecoveryStoreTest)
#include "RecoveryStoreTest.moc"
