// DiskChangeMonitor: changes by others are reported, our own saves are not, renames are survived.
#include "DiskChangeMonitor.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace tavrinol;

namespace {

bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// How editors and sync tools save: a new file beside the old one, renamed over it.
bool replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString staging = path + ".tmp";
    return writeInPlace(staging, bytes) && std::rename(QFile::encodeName(staging).constData(),
                                                       QFile::encodeName(path).constData()) == 0;
}

} // namespace

class DiskChangeMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void reportsAnExternalWrite();
    void ownSaveIsNotReported();
    void keepsWatchingThroughRenameReplaces();
    void sameContentIsNotReported();
    void changedSinceRead_data();
    void changedSinceRead();

private:
    /// Waits until the monitor has seen the file events of what was just done and looked at the
    /// file, so the absence of a report means something.
    void settle();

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

QTEST_GUILESS_MAIN(DiskChangeMonitorTest)
#include "DiskChangeMonitorTest.moc"
