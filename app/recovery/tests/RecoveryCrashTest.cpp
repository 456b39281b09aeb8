// End to end: a process that wrote a recovery copy is killed, and the next run gets it all back,
// also when the kill cut the journal in the middle of a record.
#include "CrashNote.h"
#include "RecoveryStore.h"
#include "tavrinol/MarkdownNote.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrinol;

namespace {

void compareNotes(const NoteSnapshot &recovered, const NoteSnapshot &expected)
{
    QCOMPARE(recovered.lines.size(), expected.lines.size());
    for (std::size_t i = 0; i < expected.lines.size(); ++i) {
        QCOMPARE(QString::fromStdU16String(recovered.lines[i].text),
                 QString::fromStdU16String(expected.lines[i].text));
        QVERIFY2(recovered.lines[i].stamp == expected.lines[i].stamp,
                 qPrintable(QString("stamp of line %1").arg(i)));
    }
    QCOMPARE(recovered.duration, expected.duration);
    QVERIFY(recovered.heldRemaining == expected.heldRemaining);
    QVERIFY(recovered.format == expected.format);
    QVERIFY(recovered.stampMode == expected.stampMode);
}

} // namespace

class RecoveryCrashTest : public QObject {
    Q_OBJECT

    /// Starts the driver, waits for its copy, checks nobody is offered it while the driver
    /// lives, SIGKILLs it and returns the copy's id and the driver's pid.
    std::pair<QString, qint64> writeAndKill(const QString &folder, const QString &original,
                                            bool journal)
    {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{folder, original};
        if (journal)
            args << "journal";
        driver.start(QStringLiteral(RECOVERY_CRASH_DRIVER), args);
        if (!driver.waitForStarted())
            return {};
        const QDeadlineTimer deadline(20000);
        while (!driver.canReadLine() && driver.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        if (!driver.canReadLine())
            return {};
        const QString reply = QString::fromUtf8(driver.readLine()).trimmed();
        if (!reply.startsWith("written "))
            return {};
        // While the driver lives, its copy is not anybody's leftover.
        if (!RecoveryStore(folder).leftovers().isEmpty())
            return {};
        const qint64 pid = driver.processId();
        QSignalSpy finished(&driver, &QProcess::finished);
        driver.kill(); // SIGKILL: no destructor, no clean-up
        if (!finished.wait(20000) || driver.exitStatus() != QProcess::CrashExit)
            return {};
        return {reply.mid(8), pid};
    }

private slots:
    void killedRunLeavesItsNoteBehind_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("full copy") << false;
        QTest::newRow("full copy and journal") << true;
    }
    void killedRunLeavesItsNoteBehind()
    {
        QFETCH(bool, journal);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const QString original = dir.filePath("meeting.md");
        const auto [id, pid] = writeAndKill(folder, original, journal);
        QVERIFY(!id.isEmpty());

        RecoveryStore store(folder);
        const QList<RecoveryEntry> entries = store.leftovers();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].id, id);
        QCOMPARE(entries[0].originalPath, original);
        QCOMPARE(entries[0].pid, pid);
        compareNotes(MarkdownNote::snapshot(entries[0].text.toStdU16String()),
                     testing::crashNote());
        // Recovered once, never offered again.
        QVERIFY(store.remove(id));
        QCOMPARE(store.leftovers().size(), 0);
    }

    // The kill came in the middle of the journal's last append: wherever the record was cut,
    // the note comes back as it was before that record, whole, never with part of it.
    void journalCutInTheMiddleOfARecord()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("recovery");
        const auto [id, pid] = writeAndKill(folder, dir.filePath("meeting.md"), true);
        QVERIFY(!id.isEmpty());
        QFile journal(folder + "/" + id + ".journal");
        QVERIFY(journal.open(QIODevice::ReadOnly));
        const QByteArray whole = journal.readAll();
        journal.close();

        NoteSnapshot beforeLast = testing::crashNote();
        beforeLast.lines.pop_back();
        // The last record (a line break and two stamps) is well under 100 bytes long.
        for (qsizetype cut = whole.size() - 1; cut > whole.size() - 40; cut -= 3) {
            QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
            journal.write(whole.left(cut));
            journal.close();
            const QList<RecoveryEntry> entries = RecoveryStore(folder).leftovers();
            QCOMPARE(entries.size(), 1);
            compareNotes(MarkdownNote::snapshot(entries[0].text.toStdU16String()), beforeLast);
        }
    }
};

QTEST_GUILESS_MAIN(RecoveryCrashTest)
#include "RecoveryCrashTest.moc"
