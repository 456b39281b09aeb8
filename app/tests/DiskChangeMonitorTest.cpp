// DiskChangeMonitor: changes by others are reported, our own saves are not, renames are survived,
// and the file is hashed only when its stamp changed, off the GUI thread.
#include "DiskChangeMonitor.h"
#include "FileChanges.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace tavrinol;
using namespace tavrinol::testing;

namespace {

bool saveAsWeDo(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Holds the first hash the monitor takes on its thread until opened (at the latest when it goes).
struct HashGate {
    std::atomic<int> entered{0};
    QSemaphore open;
};

} // namespace

class DiskChangeMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void reportsAnExternalWrite();
    void ownSaveIsNotReported();
    void keepsWatchingThroughRenameReplaces();
    void sameContentIsNotReported();
    void goneAndBackAreToldOnce();
    void changedSinceRead_data();
    void changedSinceRead();
    void changesOnDisk_data();
    void changesOnDisk();
    void eventsOfOtherFilesHashNothing();
    void hashOvertaken_data();
    void hashOvertaken();

private:
    /// Waits until the monitor has seen the file events of what was just done and looked at the
    /// file, so the absence of a report means something.
    void settle();
    /// Makes the monitor look at the file once (another file in the folder changes), so it
    /// learns the stamp of the content it knows.
    void learnStamp();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<DiskChangeMonitor> m_monitor;
    std::unique_ptr<QSignalSpy> m_reports;
    std::unique_ptr<QSignalSpy> m_fileEvents;
    std::unique_ptr<QSignalSpy> m_folderEvents;
};

void DiskChangeMonitorTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath("note.md");
    QVERIFY(writeInPlace(m_path, "original\n"));
    m_monitor = std::make_unique<DiskChangeMonitor>();
    m_monitor->watch(m_path, "original\n");
    m_reports = std::make_unique<QSignalSpy>(m_monitor.get(), &DiskChangeMonitor::changedOnDisk);
    auto *watcher = m_monitor->findChild<QFileSystemWatcher *>();
    QVERIFY(watcher);
    m_fileEvents = std::make_unique<QSignalSpy>(watcher, &QFileSystemWatcher::fileChanged);
    m_folderEvents = std::make_unique<QSignalSpy>(watcher, &QFileSystemWatcher::directoryChanged);
}

void DiskChangeMonitorTest::settle()
{
    QTRY_VERIFY(m_fileEvents->size() + m_folderEvents->size() > 0);
    QTRY_VERIFY(!m_monitor->isCheckPending());
    m_fileEvents->clear();
    m_folderEvents->clear();
}

void DiskChangeMonitorTest::reportsAnExternalWrite()
{
    QVERIFY(writeInPlace(m_path, "changed by someone else\n"));
    QTRY_COMPARE(m_reports->size(), 1);
    settle();
    QCOMPARE(m_reports->size(), 1); // one report for one new content
}

void DiskChangeMonitorTest::ownSaveIsNotReported()
{
    const QByteArray mine = "saved by us\n";
    QSaveFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mine);
    QVERIFY(file.commit());
    m_monitor->noteSaved(mine);
    settle();
    QCOMPARE(m_reports->size(), 0);
    QVERIFY(!m_monitor->hasChangedSinceRead());

    // The watch still works after our own rename-replacing save.
    QVERIFY(writeInPlace(m_path, "then someone else\n"));
    QTRY_COMPARE(m_reports->size(), 1);
}

void DiskChangeMonitorTest::keepsWatchingThroughRenameReplaces()
{
    QVERIFY(replaceByRename(m_path, "first replace\n"));
    QTRY_COMPARE(m_reports->size(), 1);
    QVERIFY(replaceByRename(m_path, "second replace\n"));
    QTRY_COMPARE(m_reports->size(), 2);
    // A write in place touches only the file, not the folder: only a watch re-armed on the new
    // file can see it.
    settle();
    QVERIFY(writeInPlace(m_path, "then in place\n"));
    QTRY_COMPARE(m_reports->size(), 3);
}

// A note whose file is moved away or deleted is told so at once, once; the name holding a file
// again is told too, and a change only when the content is not the known one.
void DiskChangeMonitorTest::goneAndBackAreToldOnce()
{
    QSignalSpy gone(m_monitor.get(), &DiskChangeMonitor::goneFromDisk);
    QSignalSpy back(m_monitor.get(), &DiskChangeMonitor::backOnDisk);
    QVERIFY(QFile::rename(m_path, m_path + ".moved"));
    QTRY_COMPARE(gone.size(), 1);
    QVERIFY(m_monitor->isGone());
    QVERIFY(writeInPlace(m_dir->filePath("other.md"), "x\n")); // more events, no new news
    settle();
    QCOMPARE(gone.size(), 1);
    QVERIFY(QFile::rename(m_path + ".moved", m_path));
    QTRY_COMPARE(back.size(), 1);
    QVERIFY(!m_monitor->isGone());
    settle();
    QCOMPARE(m_reports->size(), 0);
    QVERIFY(QFile::remove(m_path));
    QTRY_COMPARE(gone.size(), 2);
    QVERIFY(writeInPlace(m_path, "written anew by someone else\n"));
    QTRY_COMPARE(m_reports->size(), 1);
    QCOMPARE(back.size(), 2);
}

void DiskChangeMonitorTest::sameContentIsNotReported()
{
    QVERIFY(replaceByRename(m_path, "original\n"));
    settle();
    QVERIFY(writeInPlace(m_path, "original\n"));
    settle();
    QCOMPARE(m_reports->size(), 0);
}

void DiskChangeMonitorTest::changedSinceRead_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changed");
    QTest::newRow("untouched") << "none" << false;
    QTest::newRow("written by someone else") << "write" << true;
    QTest::newRow("same bytes written again") << "rewrite" << false;
    QTest::newRow("changed, then reloaded") << "reload" << false;
    QTest::newRow("deleted") << "delete" << false;
}

void DiskChangeMonitorTest::changedSinceRead()
{
    QFETCH(QString, action);
    QFETCH(bool, changed);
    if (action == "write" || action == "reload")
        QVERIFY(writeInPlace(m_path, "other\n"));
    if (action == "reload")
        m_monitor->noteRead("other\n");
    if (action == "rewrite")
        QVERIFY(writeInPlace(m_path, "original\n"));
    if (action == "delete")
        QVERIFY(QFile::remove(m_path));
    QCOMPARE(m_monitor->hasChangedSinceRead(), changed);
}

void DiskChangeMonitorTest::learnStamp()
{
    QVERIFY(replaceByRename(m_dir->filePath("build.log"), "built\n"));
    settle();
    QCOMPARE(m_monitor->hashCount(), 1);
    QVERIFY(m_monitor->known().stamp);
}

void DiskChangeMonitorTest::changesOnDisk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("reported");
    QTest::newRow("touched") << "touch" << false;
    QTest::newRow("same size, same modification time") << "rewrite" << true;
    QTest::newRow("replaced by rename, same size and modification time") << "replace" << true;
    QTest::newRow("replaced by rename with the same bytes") << "same" << false;
    QTest::newRow("saved by us") << "save" << false;
}

void DiskChangeMonitorTest::changesOnDisk()
{
    QFETCH(QString, action);
    QFETCH(bool, reported);
    learnStamp();
    const qint64 modified = m_monitor->known().stamp->modified;
    if (action == "touch") {
        QVERIFY(setModified(m_path));
    } else if (action == "rewrite") {
        QVERIFY(writeInPlace(m_path, "Original\n"));
        QVERIFY(setModified(m_path, modified));
    } else if (action == "replace") {
        QVERIFY(writeInPlace(m_path + ".new", "Original\n"));
        QVERIFY(setModified(m_path + ".new", modified));
        QVERIFY(renameFile(m_path + ".new", m_path));
    } else if (action == "same") {
        QVERIFY(replaceByRename(m_path, "original\n"));
    } else if (action == "save") {
        QVERIFY(saveAsWeDo(m_path, "saved by us\n"));
        m_monitor->noteSaved("saved by us\n");
    }
    settle();
    QCOMPARE(m_reports->size(), reported ? 1 : 0);
    QCOMPARE(m_monitor->hasChangedSinceRead(), reported);
    // The new stamp is learnt with the content: the next look needs no hash.
    const int hashes = m_monitor->hashCount();
    QVERIFY(replaceByRename(m_dir->filePath("build.log"), "built again\n"));
    settle();
    QCOMPARE(m_monitor->hasChangedSinceRead(), reported);
    QCOMPARE(m_monitor->hashCount(), hashes);
    QCOMPARE(m_reports->size(), reported ? 1 : 0);
}

void DiskChangeMonitorTest::eventsOfOtherFilesHashNothing()
{
    learnStamp();
    // A build or a sync tool busy in the note's folder: bursts of new files and replaced ones.
    for (int burst = 0; burst < 5; ++burst) {
        for (int i = 0; i < 4; ++i)
            QVERIFY(replaceByRename(m_dir->filePath(QString("part%1.o").arg(i)), "object\n"));
        settle();
    }
    QVERIFY(!m_monitor->hasChangedSinceRead());
    QCOMPARE(m_monitor->hashCount(), 1);
    QCOMPARE(m_reports->size(), 0);
}

void DiskChangeMonitorTest::hashOvertaken_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("reports");
    // The hash of the first change is dropped: one report, once the newest content is hashed.
    QTest::newRow("changed again") << "change" << 1;
    // The save makes the first change ours to overwrite: nothing to report.
    QTest::newRow("saved by us") << "save" << 0;
}

void DiskChangeMonitorTest::hashOvertaken()
{
    QFETCH(QString, then);
    QFETCH(int, reports);
    learnStamp();
    auto gate = std::make_shared<HashGate>();
    m_monitor->setBeforeHash([gate] {
        if (gate->entered.fetch_add(1) == 0)
            gate->open.acquire();
    });
    const auto opened = qScopeGuard([gate] { gate->open.release(); });

    QVERIFY(replaceByRename(m_path, "changed once\n"));
    QTRY_COMPARE(gate->entered.load(), 1); // read, and held before its hash
    QVERIFY(m_monitor->isCheckPending());
    if (then == "change")
        QVERIFY(replaceByRename(m_path, "changed twice\n"));
    else
        QVERIFY(saveAsWeDo(m_path, "saved by us\n"));
    if (then == "save")
        m_monitor->noteSaved("saved by us\n");
    gate->open.release();
    settle();
    QCOMPARE(m_reports->size(), reports);
    QCOMPARE(gate->entered.load(), 2); // the newest content hashed once
    QCOMPARE(m_monitor->hasChangedSinceRead(), reports > 0);
    if (then == "change") {
        // What was reported is the newest content: the program reloads it, and the first
        // change, written back, is news again.
        m_monitor->noteRead("changed twice\n");
        QVERIFY(replaceByRename(m_path, "changed once\n"));
        QTRY_COMPARE(m_reports->size(), 2);
    }
}

QTEST_GUILESS_MAIN(DiskChangeMonitorTest)
#include "DiskChangeMonitorTest.moc"
