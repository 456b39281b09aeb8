// End to end: a process that wrote a recovery copy is killed, and the next run gets it all back.
#include "CrashNote.h"
#include "RecoveryStore.h"
#include "tavrinol/MarkdownNote.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrinol;

class RecoveryCrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedRunLeavesItsNoteBehind();
};

void RecoveryCrashTest::killedRunLeavesItsNoteBehind()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("recovery");
    const QString original = dir.filePath("meeting.md");

    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(RECOVERY_CRASH_DRIVER), {folder, original});
    QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(driver.canReadLine(), 20000);
    const QString reply = QString::fromUtf8(driver.readLine()).trimmed();
    QVERIFY2(reply.startsWith("written "), qPrintable(reply));
    const QString id = reply.mid(8);

    // While the driver lives, its copy is not anybody's leftover.
    RecoveryStore store(folder);
    QCOMPARE(store.leftovers().size(), 0);

    const qint64 pid = driver.processId();
    QSignalSpy finished(&driver, &QProcess::finished);
    driver.kill(); // SIGKILL: no destructor, no clean-up
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(driver.exitStatus(), QProcess::CrashExit);

    const QList<RecoveryEntry> entries = store.leftovers();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id, id);
    QCOMPARE(entries[0].originalPath, original);
    QCOMPARE(entries[0].pid, pid);

    const NoteSnapshot expected = testing::crashNote();
    const NoteSnapshot recovered = MarkdownNote::snapshot(entries[0].text.toStdU16String());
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

QTEST_GUILESS_MAIN(RecoveryCrashTest)
#include "RecoveryCrashTest.moc"
