// End to end in a child process: a note whose file another program moves, deletes, replaces or
// rewrites, before or after the note's window is killed, still comes back whole at the next start.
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

#include <cstdio>

using namespace tavrinol;
using tavrinol::testing::parseNote;
using tavrinol::testing::prepareDriver;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

namespace {

// What another program does to the note's file.
enum class Touch { none, rename, remove, replace, rewrite };

void touch(Touch what, const QString &note)
{
    switch (what) {
    case Touch::none:
        return;
    case Touch::rename:
        QVERIFY(QFile::rename(note, note + ".moved.md"));
        return;
    case Touch::remove:
        QVERIFY(QFile::remove(note));
        return;
    case Touch::replace: {
        // As sync tools and most editors save: a new file renamed over the name.
        const QString other = note + ".new";
        writeFile(other, "another file altogether\n");
        QCOMPARE(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(note).constData()),
            0);
        return;
    }
    case Touch::rewrite: {
        // In place, as an editor that writes over its file does.
        QFile file(note);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("# rewritten by another program\n");
        return;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Touch)

class MovedFileRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void killedNoteComesBackWhole_data()
    {
        QTest::addColumn<Touch>("whileRunning");
        QTest::addColumn<Touch>("afterCrash");
        // What the window printed once it saw what happened to its file.
        QTest::addColumn<QString>("noticed");
        // Said with the offer at the next start.
        QTest::addColumn<QString>("reason");
        QTest::newRow("renamed") << Touch::rename << Touch::none
                                 << "title: n.md (moved or deleted)[*] — Tavrinol"
                                 << "";
        QTest::newRow("deleted") << Touch::remove << Touch::none
                                 << "title: n.md (moved or deleted)[*] — Tavrinol"
                                 << "";
        QTest::newRow("replaced") << Touch::replace << Touch::none << "asked: reload"
                                  << "";
        QTest::newRow("changed while running") << Touch::rewrite << Touch::none << "asked: reload"
                                               << "";
        QTest::newRow("changed after the crash")
            << Touch::none << Touch::rewrite << ""
            << "“n.md” changed since; here is your text as you left it.";
        QTest::newRow("replaced after the crash")
            << Touch::none << Touch::replace << ""
            << "“n.md” changed since; here is your text as you left it.";
        QTest::newRow("deleted after the crash")
            << Touch::none << Touch::remove << ""
            << "“n.md” was moved or deleted since; here is your text as you left it.";
    }
    void killedNoteComesBackWhole()
    {
        QFETCH(Touch, whileRunning);
        QFETCH(Touch, afterCrash);
        QFETCH(QString, noticed);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString note = home.filePath("n.md");
        writeFile(note, "# the note as saved\nits first line\n");

        QProcess driver;
        prepareDriver(driver, home);
        driver.start(NOTE_KILL_DRIVER, {note, home.filePath("expected.md")});
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
        QStringList told;
        const auto heard = [&](const QString &line) {
            while (driver.canReadLine())
                told << QString::fromUtf8(driver.readLine()).trimmed();
            return told.contains(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard("typed"), 30000);
        touch(whileRunning, note);
        driver.write("go\n");
        QTRY_VERIFY_WITH_TIMEOUT(heard("ready"), 30000);
        if (!noticed.isEmpty()) {
            QVERIFY2(told.contains(noticed), qPrintable(told.join('\n')));
            // Saving a note whose file went away asks where to put it, and the user is told.
            const bool gone = noticed.startsWith("title:");
            QCOMPARE(told.contains("save asks where"), gone);
            QCOMPARE(told.filter("moved, renamed or deleted by another program").size(),
                     gone ? 1 : 0);
        }
        QSignalSpy finished(&driver, &QProcess::finished);
        driver.kill(); // SIGKILL: nothing is cleaned up or flushed
        QTRY_COMPARE(finished.size(), 1);
        touch(afterCrash, note);

        const NoteSnapshot typed = parseNote(readFile(home.filePath("expected.md")));
        QCOMPARE(typed.lines.size(), size_t(4));
        ScriptedPrompts prompts;
        prompts.recoveryChoices << DocumentPrompts::RecoveryChoice::recover;
        auto store = std::make_shared<RecoveryStore>(home.filePath("state/tavrinol/recovery"));
        DocumentManager manager(prompts, testing::ManualEnvironment().environment(), store);
        manager.start({});
        QCOMPARE(prompts.recoveryPrompts, QStringList{"n.md"});
        QCOMPARE(prompts.recoveryReasons, QStringList{reason});
        QCOMPARE(manager.windows().size(), 1);
        NoteWindow *window = manager.windows().constFirst();
        QCOMPARE(window->document().session().editor().lines(), typed.lines);
        QCOMPARE(window->filePath(), note);
        QCOMPARE(window->isFileGone(), !QFileInfo::exists(note));
        QVERIFY(window->isWindowModified());
        QVERIFY(prompts.errors.isEmpty());
    }
};

TAVRINOL_TEST_MAIN(MovedFileRecoveryTest)
#include "MovedFileRecoveryTest.moc"
