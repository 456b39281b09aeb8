// End to end in child processes: a note window killed while its note is unsaved comes back whole at
// the next start, and a save that the system cuts short leaves the old file as it was.
#include "AppTesting.h"
#include "DocumentManager.h"
#include "NoteWindow.h"
#include "RecoveryStore.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

using namespace tavrinol;
using tavrinol::testing::parseNote;
using tavrinol::testing::prepareDriver;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

class CrashRecoveryTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    /// A driver with a home, state and runtime folder of its own, on the offscreen platform.
    void prepare(QProcess &driver) const { prepareDriver(driver, home_); }

    /// Files of the driver cannot grow past 64 KiB, and SIGXFSZ keeps its default action, which
    /// kills the process, unless the program ignores it itself.
    static void limitFileSize(QProcess &driver)
    {
        driver.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }

private slots:
    void killedWindowComesBackWhole()
    {
        const QString note = home_.filePath("meeting.md");
        const QByteArray onDisk = "saved before the crash\n";
        writeFile(note, onDisk);

        QProcess driver;
        prepare(driver);
        driver.start(SAFETY_DRIVER, {"type", note, home_.filePath("expected.md")});
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(driver.canReadLine(), 30000);
        QCOMPARE(driver.readLine().trimmed(), QByteArray("ready"));
        QSignalSpy finished(&driver, &QProcess::finished);
        driver.kill(); // SIGKILL: nothing is cleaned up or flushed
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit);

        const NoteSnapshot typed = parseNote(readFile(home_.filePath("expected.md")));
        QCOMPARE(typed.lines.size(), size_t(4));
        QVERIFY(typed.lines.back().stamp.has_value());

        // The next start, with the same recovery folder, answers "recover".
        ScriptedPrompts prompts;
        prompts.recoveryChoices << DocumentPrompts::RecoveryChoice::recover;
        auto store = std::make_shared<RecoveryStore>(home_.filePath("state/tavrinol/recovery"));
        DocumentManager manager(prompts, testing::ManualEnvironment().environment(), store);
        manager.start({});
        QCOMPARE(prompts.recoveryPrompts, QStringList{"meeting.md"});
        QCOMPARE(manager.windows().size(), 1);
        NoteWindow *window = manager.windows().constFirst();
        QCOMPARE(window->filePath(), note);
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->document().session().editor().lines(), typed.lines);
        QCOMPARE(window->document().session().timer().duration(), typed.duration);
        // Not saved yet, so the copy stays, and the file is as it was.
        QCOMPARE(readFile(note), onDisk);
        QCOMPARE(QDir(store->folder()).entryList({"*.json"}).size(), 1);
    }

    // The system refuses to let the file grow past 64 KiB (RLIMIT_FSIZE holds even for root), so
    // write() fails with EFBIG while the note is saved, once the program has made SIGXFSZ, which
    // would kill it, harmless.
    void saveCutShortKeepsTheOldFile()
    {
        const QString note = home_.filePath("small.md");
        const QByteArray old = "# a small note\nkept as it was\n";
        writeFile(note, old);

        QProcess driver;
        prepare(driver);
        limitFileSize(driver);
        driver.start(SAFETY_DRIVER, {"save", note});
        QVERIFY2(driver.waitForFinished(60000), qPrintable(driver.errorString()));
        QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(driver.exitCode(), 0);
        const QStringList told =
            QString::fromUtf8(driver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(told.size(), 3);
        QVERIFY2(told[0].startsWith("error: “") && told[0].contains("small.md"),
                 qPrintable(told[0]));
        QVERIFY2(told[0].contains("too large", Qt::CaseInsensitive), qPrintable(told[0]));
        QCOMPARE(told[1], "not saved");
        QCOMPARE(told[2], "modified");
        QCOMPARE(readFile(note), old);
        // Nor is a half-written temporary file left behind.
        QCOMPARE(QDir(home_.path()).entryList({"*small*"}, QDir::Files | QDir::Hidden),
                 QStringList{"small.md"});
    }

    // Logging out, `kill` or a closed terminal: the change that still waits for its copy is
    // written before the program ends.
    void terminationKeepsTheLastChange_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationKeepsTheLastChange()
    {
        QFETCH(int, signal);
        const QString note = home_.filePath("talk.md");
        writeFile(note, "saved\n");
        const QString recovery = home_.filePath("state/tavrinol/recovery");
        QDir(recovery).removeRecursively();

        QProcess driver;
        prepare(driver);
        driver.start(SAFETY_DRIVER, {"term", note});
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(driver.canReadLine(), 30000);
        QCOMPARE(driver.readLine().trimmed(), QByteArray("typed"));
        QCOMPARE(::kill(pid_t(driver.processId()), signal), 0);
        QVERIFY(driver.waitForFinished(30000));
        QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(driver.exitCode(), 128 + signal);

        const QList<RecoveryEntry> left = RecoveryStore(recovery).leftovers();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].originalPath, note);
        QVERIFY2(left[0].text.contains("typed just before the signal"), qPrintable(left[0].text));
        QCOMPARE(readFile(note), QByteArray("saved\n"));
    }

    // A recovery copy past the file-size limit: the program lives on, says so once, keeps trying.
    void recoveryCopyPastTheFileSizeLimit()
    {
        const QString note = home_.filePath("long.md");
        writeFile(note, QByteArray("a line of the note that is long enough\n").repeated(2500));

        QProcess driver;
        prepare(driver);
        limitFileSize(driver);
        driver.start(SAFETY_DRIVER, {"copy", note});
        QVERIFY2(driver.waitForFinished(60000), qPrintable(driver.errorString()));
        QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(driver.exitCode(), 0);
        const QStringList told =
            QString::fromUtf8(driver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(told, (QStringList{"warning: Unsaved changes to “Untitled” cannot be kept safe.",
                                    "failed 3 times"}));
    }
};

TAVRINOL_TEST_MAIN(CrashRecoveryTest)
#include "CrashRecoveryTest.moc"
