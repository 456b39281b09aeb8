// Tests of what keeps notes from being lost, in one process with real files: recovery copies
// through a note's life, the offer of leftovers at start, files changed on disk, hostile files.
#include "AppTesting.h"
#include "DocumentManager.h"
#include "NoteKeeper.h"
#include "NoteWindow.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

using namespace tavrinol;
using tavrinol::testing::editorOf;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;
using SaveChoice = DocumentPrompts::SaveChoice;
using RecoveryChoice = DocumentPrompts::RecoveryChoice;
using DiskChoice = DocumentPrompts::DiskChoice;

namespace {

RecoveryWriter &writerOf(NoteWindow *window)
{
    return *NoteKeeper::of(window->document())->recovery();
}

} // namespace

class NoteSafetyTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    ManualEnvironment time_;
    ScriptedPrompts prompts_;
    std::shared_ptr<RecoveryStore> store_;
    std::unique_ptr<DocumentManager> manager_;

    QString path(const char *name) const { return folder_.filePath(QString::fromUtf8(name)); }
    QStringList copies() const { return QDir(store_->folder()).entryList({"*.json"}); }

    /// Leaves one copy of \a text for \a original, as a run that ended without cleaning up would.
    void leaveCopy(const QString &original, const QString &text)
    {
        RecoveryStore ended(store_->folder());
        QVERIFY(ended.write(RecoveryStore::newId(), original, text));
    }

    void waitForCopy(NoteWindow *window)
    {
        QSignalSpy written(&writerOf(window), &RecoveryWriter::written);
        QVERIFY(written.wait(10000));
        QCOMPARE(written.constFirst().constFirst().toBool(), true);
    }

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        prompts_ = ScriptedPrompts();
        store_ = std::make_shared<RecoveryStore>(path("recovery"));
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment(), store_);
    }
    void cleanup()
    {
        manager_.reset();
        store_.reset();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // A change is copied after the delay, and the copy goes once nothing of it is left unsaved;
    // Cancel keeps it.
    void copyFollowsTheNote_data()
    {
        QTest::addColumn<SaveChoice>("choice");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cancel") << SaveChoice::cancel << true;
        QTest::newRow("don't save") << SaveChoice::discard << false;
        QTest::newRow("save") << SaveChoice::save << false;
    }
    void copyFollowsTheNote()
    {
        QFETCH(SaveChoice, choice);
        QFETCH(bool, kept);
        writeFile(path("note.md"), "old\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        editorOf(window).appendText(u"new words");
        QVERIFY(writerOf(window).isWriteWaiting());
        waitForCopy(window);
        QCOMPARE(copies().size(), 1);
        QVERIFY(
            readFile(QDir(store_->folder()).filePath(copies().constFirst())).contains("new words"));

        QSignalSpy removed(&writerOf(window), &RecoveryWriter::removed);
        prompts_.saveChoices << choice;
        window->close();
        // Cancel keeps the window, and with it the copy; the others close it, and the copy goes
        // with its writer (which reports nothing once its window is gone).
        QTRY_COMPARE(manager_->windows().size(), kept ? 1 : 0);
        QTRY_COMPARE(copies().size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(removed.size(), 0);
        QCOMPARE(readFile(path("note.md")).contains("new words"), choice == SaveChoice::save);
    }

    // Quitting without being asked (the manager goes with windows open) writes what waits.
    void quittingUnaskedLeavesTheCopy()
    {
        NoteWindow *window = manager_->newDocument();
        editorOf(window).appendText(u"typed just before the end");
        QVERIFY(writerOf(window).isWriteWaiting());
        manager_.reset();
        QCOMPARE(copies().size(), 1);
    }

    void leftoversAreOffered_data()
    {
        QTest::addColumn<RecoveryChoice>("choice");
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("copiesLeft");
        QTest::newRow("recover") << RecoveryChoice::recover << 1 << 1;
        QTest::newRow("discard") << RecoveryChoice::discard << 1 << 0; // and a new note
        QTest::newRow("later") << RecoveryChoice::later << 1 << 1;
    }
    void leftoversAreOffered()
    {
        QFETCH(RecoveryChoice, choice);
        QFETCH(int, windows);
        QFETCH(int, copiesLeft);
        writeFile(path("plan.md"), "as saved\n");
        leaveCopy(path("plan.md"), QStringLiteral("as saved\nand the lost line\n"));
        prompts_.recoveryChoices << choice;
        manager_->start({});
        QCOMPARE(prompts_.recoveryPrompts, QStringList{"plan.md"});
        QCOMPARE(manager_->windows().size(), windows);
        QCOMPARE(copies().size(), copiesLeft);
        QCOMPARE(readFile(path("plan.md")), QByteArray("as saved\n"));
        NoteWindow *window = manager_->windows().constFirst();
        if (choice != RecoveryChoice::recover) {
            QCOMPARE(window->filePath(), QString());
            return;
        }
        QCOMPARE(window->filePath(), path("plan.md"));
        QVERIFY(window->isWindowModified());
        QCOMPARE(editorOf(window).lines().size(), size_t(2));
        QCOMPARE(editorOf(window).lines()[1].text, u"and the lost line");
        // Saving is what ends the copy.
        QVERIFY(manager_->save(window));
        QTRY_COMPARE(copies().size(), 0);
        QVERIFY(readFile(path("plan.md")).contains("and the lost line"));
    }

    void unmodifiedNoteReloadsKeepingTheCaretLine()
    {
        writeFile(path("note.md"), "one\ntwo\nthree\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        TimedTextView *view = editorOf(window).textView();
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(1)));
        writeFile(path("note.md"), "one\nTWO\nthree\nfour\n"); // another program
        QTRY_COMPARE(editorOf(window).lines().size(), size_t(4));
        QCOMPARE(editorOf(window).lines()[1].text, u"TWO");
        QCOMPARE(view->textCursor().blockNumber(), 1);
        QVERIFY(!window->isWindowModified());
        QCOMPARE(prompts_.notices.size(), 1);
        QVERIFY(prompts_.diskPrompts.isEmpty());
    }

    void modifiedNoteAsksBeforeReloading_data()
    {
        QTest::addColumn<DiskChoice>("choice");
        QTest::newRow("reload") << DiskChoice::reload;
        QTest::newRow("keep mine") << DiskChoice::keepMine;
    }
    void modifiedNoteAsksBeforeReloading()
    {
        QFETCH(DiskChoice, choice);
        writeFile(path("note.md"), "theirs before\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        editorOf(window).appendText(u"mine");
        prompts_.diskChoices << choice;
        writeFile(path("note.md"), "theirs after\n");
        QTRY_COMPARE(prompts_.diskPrompts, QStringList{"note.md"});
        const bool reloaded = choice == DiskChoice::reload;
        QCOMPARE(editorOf(window).lines().front().text,
                 reloaded ? u"theirs after" : u"theirs before");
        QCOMPARE(window->isWindowModified(), !reloaded);
        if (reloaded)
            return;
        // Kept: saving over their change asks first; No leaves their file alone.
        prompts_.overwriteAnswers << false << true;
        QVERIFY(!manager_->save(window));
        QCOMPARE(readFile(path("note.md")), QByteArray("theirs after\n"));
        QVERIFY(manager_->save(window));
        QVERIFY(readFile(path("note.md")).contains("mine"));
        QCOMPARE(prompts_.diskPrompts.size(), 3);
        // Its own save is no change of someone else's: nothing more is asked.
        editorOf(window).appendText(u"more");
        QVERIFY(manager_->save(window));
        QCOMPARE(prompts_.diskPrompts.size(), 3);
    }

    // Hostile files open (or are refused with a message) without crashing or hanging.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("10 MB on one line") << QByteArray("word ").repeated(2'000'000) << true;
        // 64 KiB: Qt lays out a line without a break opportunity in quadratic time.
        QTest::newRow("NUL bytes") << QByteArray(65536, '\0') << true;
        QByteArray binary;
        for (int i = 0; i < 65536; ++i)
            binary.append(char((i * 7919) >> 3));
        QTest::newRow("binary") << binary << false;
    }
    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        writeFile(path("hostile.md"), bytes);
        NoteWindow *window = manager_->openFile(path("hostile.md"));
        QCOMPARE(window != nullptr, opens);
        QCOMPARE(prompts_.errors.size(), opens ? 0 : 1);
        if (!opens) {
            QVERIFY(prompts_.errors.constFirst().reason.contains("UTF-8"));
            return;
        }
        QVERIFY(QTest::qWaitForWindowExposed(window));
        editorOf(window).appendText(u"end");
        QVERIFY(manager_->save(window));
        QVERIFY(readFile(path("hostile.md")).contains(bytes.left(1000)));
    }
};

TAVRINOL_TEST_MAIN(NoteSafetyTest)
#include "NoteSafetyTest.moc"
