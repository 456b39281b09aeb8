// End to end in a child process: a note window killed while or after it shifts every stamp, or
// pastes lines with their stamps, comes back with all of that change or none of it, and with
// all of it once its copy was written.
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

using namespace tavrinol;
using tavrinol::testing::parseNote;
using tavrinol::testing::prepareDriver;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

// Writes a note of 3000 lines, starts the driver program on it and steers that process over its
// standard streams: a word read from it marks each stage, and the kill follows the stage the row
// chooses. A DocumentManager then starts in the test's own process on the recovery folder in the
// same temporary home, and the lines it restores are compared with the notes at the expected path.
class StampChangeCrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedStampChangeIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("waitForCopy"); // killed once the change is copied, else at once
        QTest::newRow("Shift Stamps, killed at once") << "shift" << false;
        QTest::newRow("Shift Stamps, killed after its copy") << "shift" << true;
        QTest::newRow("Paste with Stamps, killed at once") << "paste" << false;
        QTest::newRow("Paste with Stamps, killed after its copy") << "paste" << true;
    }
    void killedStampChangeIsAllOrNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, waitForCopy);
        QTemporaryDir home;
        const QString note = home.filePath("n.md");
        QByteArray bytes = "---\ntimer: 01:00:00\n---\n\n";
        for (int i = 0; i < 3000; ++i)
            bytes += "[00:" + QByteArray::number(10 + i % 50) + ":00.000] line " +
                     QByteArray::number(i) + "\n";
        writeFile(note, bytes);

        QProcess driver;
        prepareDriver(driver, home);
        const QString expected = home.filePath("expected.md");
        driver.start(NOTE_KILL_DRIVER, {note, expected, change});
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
        QStringList told;
        // Keeps each complete line heard so far, so a word that arrived together with an earlier
        // one is still found by a later call.
        const auto heard = [&](const QString &line) {
            while (driver.canReadLine())
                told << QString::fromUtf8(driver.readLine()).trimmed();
            return told.contains(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard("typed"), 30000);
        driver.write("go\n");
        QTRY_VERIFY_WITH_TIMEOUT(heard(waitForCopy ? "copied" : "done"), 30000);
        // The spy exists before the kill, so the signal cannot be missed; waiting for it keeps a
        // live child from writing while recovery reads.
        QSignalSpy finished(&driver, &QProcess::finished);
        driver.kill();
        QTRY_COMPARE(finished.size(), 1);

        const NoteSnapshot before = parseNote(readFile(expected + ".before"));
        const NoteSnapshot after = parseNote(readFile(expected));
        // If the change altered nothing, either outcome would match and the test would prove
        // nothing.
        QVERIFY(before.lines != after.lines);
        ScriptedPrompts prompts;
        prompts.recoveryChoices << DocumentPrompts::RecoveryChoice::recover;
        auto store = std::make_shared<RecoveryStore>(home.filePath("state/tavrinol/recovery"));
        DocumentManager manager(prompts, testing::ManualEnvironment().environment(), store);
        manager.start({});
        QCOMPARE(manager.windows().size(), 1);
        const std::vector<NoteSnapshot::Line> recovered =
            manager.windows().constFirst()->document().session().editor().lines();
        // A mix of changed and unchanged lines equals neither note, so it fails in both cases.
        if (waitForCopy)
            QVERIFY(recovered == after.lines);
        else
            QVERIFY(recovered == after.lines || recovered == before.lines);
    }
};

TAVRINOL_TEST_MAIN(StampChangeCrashTest)
#include "StampChangeCrashTest.moc"
