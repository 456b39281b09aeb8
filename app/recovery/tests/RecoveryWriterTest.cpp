// RecoveryWriter: debouncing, writing off the GUI thread, and discarding that sticks.
#include "RecoveryWriter.h"
#include "RecoveryStore.h"
#include "tavrinol/MarkdownNote.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace tavrinol;
using namespace std::chrono_literals;

namespace {

// Drives a RecoveryWriter with a fake document in place of an editor and looks at the signals it
// sends and the copies it leaves in a temporary folder. A change starts the debounce; when that
// runs out, or flushNow() is called, the writer asks the provider for a snapshot on another thread
// and stores it. The fake numbers its snapshots in the text, so a test can tell which of them
// reached the disk. It can also stop a write halfway, which lets the tests discard or destroy the
// writer at just that moment.
NoteSnapshot noteWithText(std::u16string text)
{
    return NoteSnapshot(1, 3600, std::nullopt, StampFormat::clock, StampMode::countdown,
                        {NoteSnapshot::Line(std::move(text), std::nullopt)});
}

/// A document stand-in: counts the snapshots taken, remembers on which thread, and can hold a
/// write in flight until the test lets it go.
struct FakeDocument {
    // These are atomic because the provider runs on the writer's thread while the test reads and
    // sets them from its own.
    std::atomic<int> snapshots{0};
    std::atomic<QThread *> thread{nullptr};
    std::atomic<bool> holdWrites{false};
    // Released by a held write as it arrives. Tests only look at available() and do not acquire
    // it, so the count is the number of writes that got this far.
    QSemaphore entered;
    // Each release lets one held write go on; a write that is never released would block the
    // writer for good.
    QSemaphore gate;

    // The returned function keeps a pointer to this object, so the document must outlive the
    // writer. The tests declare it first for that reason.
    RecoveryWriter::SnapshotProvider provider()
    {
        return [this] {
            thread = QThread::currentThread();
            // Counted before the hold, so a write that is stopped at the gate already shows in the
            // count.
            ++snapshots;
            if (holdWrites) {
                entered.release();
                gate.acquire();
            }
            return noteWithText(u"line " + std::u16string(1, char16_t(u'0' + snapshots % 10)));
        };
    }
};

} // namespace

class RecoveryWriterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void quickChangesMakeOneWrite();
    void steadyChangesStillGetWritten();
    void writesOffTheGuiThread();
    void discardCancelsAWaitingWrite();
    void discardDuringAWriteLeavesNoFile();
    void destructionWaitsForAWriteInFlight();
    void recordsTheOriginalPathAndTakesOverALeftover();
    void reportsAFailedWrite();

private:
    QString copyPath(const QString &id) const { return m_dir->filePath(id + ".json"); }
    QString copyText(const QString &id) const
    {
        // Reads the file directly instead of asking the store, which would not list the copies of
        // a live run. A file that cannot be opened gives an empty string.
        QFile file(copyPath(id));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("text").toString();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<RecoveryStore> m_store;
};

void RecoveryWriterTest::init()
{
    // QTest calls init() before each test function, so every test starts with an empty folder and
    // a store that has written nothing.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_shared<RecoveryStore>(m_dir->path());
}

void RecoveryWriterTest::quickChangesMakeOneWrite()
{
    FakeDocument document;
    RecoveryWriter writer(m_store, document.provider());
    // The first delay is the pause after the last change, the second the longest a change may
    // wait. Ten seconds is far enough away that only the pause can trigger this write.
    writer.setDelays(50ms, 10s);
    QSignalSpy written(&writer, &RecoveryWriter::written);
    for (int i = 0; i < 10; ++i)
        writer.noteChanged();
    QCOMPARE(document.snapshots.load(), 0); // nothing per keystroke
    QTRY_COMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toBool(), true);
    QVERIFY(writer.flushNow()); // nothing left waiting
    // Ten changes and a flush have led to a single snapshot, so flushNow() does not write again
    // when nothing is waiting.
    QCOMPARE(document.snapshots.load(), 1);
    QCOMPARE(copyText(writer.id()),
             QString::fromStdU16String(MarkdownNote::text(noteWithText(u"line 1"))));
}

void RecoveryWriterTest::steadyChangesStillGetWritten()
{
    FakeDocument document;
    RecoveryWriter writer(m_store, document.provider());
    // The pause never comes, so only the longest wait can make this write.
    writer.setDelays(1h, 100ms);
    QSignalSpy written(&writer, &RecoveryWriter::written);
    QTimer typing;
    connect(&typing, &QTimer::timeout, &writer, &RecoveryWriter::noteChanged);
    // A change every 10 ms keeps starting the pause again, while the limit of 100 ms runs on from
    // the first one.
    typing.start(10);
    QTRY_VERIFY(written.size() >= 1);
    QVERIFY(writer.isWriteWaiting()); // still typing
}

void RecoveryWriterTest::writesOffTheGuiThread()
{
    FakeDocument document;
    RecoveryWriter writer(m_store, document.provider());
    writer.noteChanged();
    // flushNow() does not wait for the debounce and returns only when the write is done, so the
    // results can be checked right away.
    QVERIFY(writer.flushNow());
    QCOMPARE(document.snapshots.load(), 1);
    QVERIFY(document.thread.load() != nullptr);
    QVERIFY(document.thread.load() != QThread::currentThread());
    QVERIFY(QFileInfo::exists(copyPath(writer.id())));
}

void RecoveryWriterTest::discardCancelsAWaitingWrite()
{
    FakeDocument document;
    RecoveryWriter writer(m_store, document.provider());
    writer.noteChanged();
    writer.flushNow();
    // The first change was flushed, so there is a copy to remove; this second one is still waiting
    // when discard() is called.
    writer.noteChanged();
    QSignalSpy removed(&writer, &RecoveryWriter::removed);
    writer.discard();
    QVERIFY(!writer.isWriteWaiting());
    QVERIFY(writer.flushNow());
    // Still the one snapshot from the first flush: the cancelled write never asked the document
    // for anything.
    QCOMPARE(document.snapshots.load(), 1);
    QVERIFY(!QFileInfo::exists(copyPath(writer.id())));
    QTRY_COMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].toBool(), true);
}

void RecoveryWriterTest::discardDuringAWriteLeavesNoFile()
{
    FakeDocument document;
    RecoveryWriter writer(m_store, document.provider());
    writer.noteChanged();
    QVERIFY(writer.flushNow()); // a copy exists before the next write starts
    document.holdWrites = true;
    // With no delay the write starts as soon as the event loop runs, which happens inside
    // QTRY_COMPARE.
    writer.setDelays(0ms, 0ms);
    writer.noteChanged();
    QTRY_COMPARE(document.entered.available(), 1); // the write is in flight now
    // The gate is opened by this same thread on the next line, so discard() must return without
    // waiting for the held write, or the test would hang.
    writer.discard();
    document.gate.release();
    QVERIFY(writer.flushNow());
    QVERIFY(!QFileInfo::exists(copyPath(writer.id())));
    // One snapshot from the first write and one from the held write; the discard has added no
    // third.
    QCOMPARE(document.snapshots.load(), 2);
}

void RecoveryWriterTest::destructionWaitsForAWriteInFlight()
{
    FakeDocument document;
    document.holdWrites = true;
    auto writer = std::make_unique<RecoveryWriter>(m_store, document.provider());
    // Kept in a variable because the writer is gone by the time its file is looked up.
    const QString id = writer->id();
    writer->setDelays(0ms, 0ms);
    writer->noteChanged();
    QTRY_COMPARE(document.entered.available(), 1);
    // The gate must be opened from another thread, as reset() blocks this one until the held write
    // is through.
    std::thread release([&] { document.gate.release(); });
    writer.reset();
    release.join();
    // The write was finished and not dropped, so closing a note in the middle of a write keeps its
    // copy.
    QVERIFY(QFileInfo::exists(copyPath(id)));
}

void RecoveryWriterTest::recordsTheOriginalPathAndTakesOverALeftover()
{
    const QString id = RecoveryStore::newId();
    // The store made here lives only for this statement, so its run is over at once and the copy
    // counts as left over.
    QVERIFY(RecoveryStore(m_dir->path()).write(id, "/old.md", "left over")); // that run ended
    QCOMPARE(m_store->leftovers().size(), 1);

    FakeDocument document;
    // Passing the id makes the writer go on with that copy instead of starting one under a new id.
    RecoveryWriter writer(m_store, document.provider(), id);
    QCOMPARE(writer.id(), id);
    writer.setOriginalPath("/notes/new.md");
    QCOMPARE(writer.originalPath(), QString("/notes/new.md"));
    writer.noteChanged();
    QVERIFY(writer.flushNow());

    QCOMPARE(copyText(id), QString::fromStdU16String(MarkdownNote::text(noteWithText(u"line 1"))));
    QFile file(copyPath(id));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("originalPath").toString(),
             QString("/notes/new.md"));
    // Now that a live run has written it, nobody else is offered the copy any more.
    QCOMPARE(RecoveryStore(m_dir->path()).leftovers().size(), 0);
}

void RecoveryWriterTest::reportsAFailedWrite()
{
    QFile blocker(m_dir->filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeDocument document;
    RecoveryWriter writer(std::make_shared<RecoveryStore>(m_dir->filePath("file/recovery")),
                          document.provider());
    QSignalSpy written(&writer, &RecoveryWriter::written);
    writer.noteChanged();
    // The failure is reported twice, as the result here and through the written signal, which is
    // waited for because it may arrive later.
    QVERIFY(!writer.flushNow());
    QTRY_COMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toBool(), false);
}

QTEST_GUILESS_MAIN(RecoveryWriterTest)
#include "RecoveryWriterTest.moc"
