// Tests of what keeps notes from being lost, in one process with real files: recovery copies
// through a note's life, the offer of leftovers at start, files changed on disk, hostile files.
#include "AppTesting.h"
#include "DiskChangeMonitor.h"
#include "DocumentManager.h"
#include "FileReader.h"
#include "NoteKeeper.h"
#include "NoteWindow.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <chrono>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
    /// The note the copy file \a name recovers to.
    QString copyText(const QString &name) const
    {
        return store_->read(QFileInfo(name).completeBaseName()).value_or(RecoveryEntry()).text;
    }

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
        // Copies follow within a tenth of a second rather than the user's second.
        manager_->setRecoveryDelays({std::chrono::milliseconds(100), std::chrono::milliseconds(100),
                                     std::chrono::milliseconds(100)});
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
        QVERIFY(copyText(copies().constFirst()).contains("new words"));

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

    // Another program changed the file the journal's edits apply to, and the user kept their
    // version: the copy must still give back their version, not be dropped as unusable.
    void copySurvivesTheFileChangingUnderIt()
    {
        writeFile(path("note.md"), "theirs before\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        editorOf(window).appendText(u"mine");
        QVERIFY(writerOf(window).flushNow());
        prompts_.diskChoices << DiskChoice::keepMine;
        writeFile(path("note.md"), "theirs after\n");
        QTRY_COMPARE(prompts_.diskPrompts, QStringList{"note.md"});
        QVERIFY(writerOf(window).flushNow());
        const std::optional<RecoveryEntry> copy = store_->read(writerOf(window).id());
        QVERIFY(copy.has_value());
        QCOMPARE(copy->text,
                 QString::fromStdU16String(MarkdownNote::text(window->document().snapshot())));
    }

    // After a save the journal's edits apply to the saved file, unless the file does not read
    // back as the note (spaces at the ends of lines are not kept): then to a full copy, so the
    // copy always gives back the note.
    void copyAfterASaveReadsBackAsTheNote_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("overFile");
        QTest::newRow("reads back") << "plain words" << true;
        QTest::newRow("spaces at the end") << "words and spaces   " << false;
    }
    void copyAfterASaveReadsBackAsTheNote()
    {
        QFETCH(QString, added);
        QFETCH(bool, overFile);
        writeFile(path("note.md"), "old\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        editorOf(window).appendText(added.toStdU16String());
        QVERIFY(manager_->save(window));
        editorOf(window).appendText(u"after the save");
        QVERIFY(writerOf(window).flushNow());
        const QString id = writerOf(window).id();
        const QByteArray copy = readFile(QDir(store_->folder()).filePath(id + ".json"));
        QCOMPARE(copy.contains("\"base\""), overFile);
        const std::optional<RecoveryEntry> entry = store_->read(id);
        QVERIFY(entry.has_value());
        QCOMPARE(entry->text,
                 QString::fromStdU16String(MarkdownNote::text(window->document().snapshot())));
    }

    // A copy costs what the edit costs: typing into a large note and starting its timer append
    // a few dozen bytes a change to the journal and never write the note again, and the copy
    // still reads back as the note.
    void copiesCostWhatTheEditsCost()
    {
        QByteArray note;
        for (int i = 0; i < 20000; ++i)
            note += "a line of the note that is long enough to count\n";
        writeFile(path("big.md"), note);
        NoteWindow *window = manager_->openFile(path("big.md"));
        QTRY_VERIFY(!editorOf(window).isLoading());
        TimedTextView *view = editorOf(window).textView();
        view->setTextCursor(QTextCursor(editorOf(window).document()->findBlockByNumber(10000)));
        RecoveryWriter &writer = writerOf(window);
        QTest::keyClick(view, Qt::Key_A);
        QVERIFY(writer.flushNow());
        const QString base = QDir(store_->folder()).filePath(writer.id());
        const QByteArray copy = readFile(base + ".json");
        const qint64 journal = QFileInfo(base + ".journal").size();
        QVERIFY(copy.size() < 1000); // the note's own file is the base
        const int changes = 12;
        for (int i = 0; i < changes - 2; ++i) {
            QTest::keyClick(view, Qt::Key_B);
            QVERIFY(writer.flushNow());
        }
        QTest::keyClick(view, Qt::Key_Return);
        window->document().session().timer().start();
        QVERIFY(writer.flushNow());
        QCOMPARE(readFile(base + ".json"), copy);
        const qint64 added = QFileInfo(base + ".journal").size() - journal;
        QVERIFY2(added > 0 && added < changes * 100, qPrintable(QString::number(added)));
        QCOMPARE(store_->read(writer.id())->text,
                 QString::fromStdU16String(MarkdownNote::text(window->document().snapshot())));
    }

    // A long note shows while its file is read and while its text goes into the view: what is
    // done with its window meanwhile may not write part of it anywhere. What is typed meanwhile
    // goes in once the note is in: a save meanwhile writes the note as it was read, the keys
    // then leave it modified, and closing asks about them.
    void aNoteStillLoadingIsSavedWholeAndKeepsWhatIsTyped_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("read"); // the file is read; its text is still going into the view
        QTest::newRow("saved while read") << true << false;
        QTest::newRow("closed while read") << false << false;
        QTest::newRow("saved while loading") << true << true;
        QTest::newRow("closed while loading") << false << true;
    }
    void aNoteStillLoadingIsSavedWholeAndKeepsWhatIsTyped()
    {
        QFETCH(bool, save);
        QFETCH(bool, read);
        QByteArray note;
        for (int i = 0; i < 40000; ++i)
            note += "line " + QByteArray::number(i) + " of a note long enough to load in pieces\n";
        writeFile(path("long.md"), note);
        NoteWindow *window = manager_->openFile(path("long.md"));
        QVERIFY(editorOf(window).isLoading());
        if (read) {
            // Small pieces, so the text goes into the view over many turns of the event loop.
            editorOf(window).setLoadPieceSize(65536);
            QTRY_VERIFY(!window->document().isReading());
            QVERIFY(editorOf(window).isLoading());
        } else {
            QVERIFY(window->document().isReading());
        }
        QTest::keyClicks(editorOf(window).textView(), QStringLiteral("typed"));
        QVERIFY(window->isWindowModified());
        if (save) {
            QVERIFY(manager_->save(window));
            // The note's header goes before the text; every line is there, and only those.
            const QByteArray saved = readFile(path("long.md"));
            QVERIFY(saved.endsWith(note));
            QCOMPARE(saved.count('\n'), note.count('\n') + 5);
            QTRY_VERIFY_WITH_TIMEOUT(!editorOf(window).isLoading(), 60000);
            QTRY_VERIFY(window->isWindowModified());
            QCOMPARE(editorOf(window).lines().front().text.substr(0, 5), std::u16string(u"typed"));
        } else {
            prompts_.saveChoices << DocumentPrompts::SaveChoice::discard;
            window->close();
            QTRY_COMPARE(manager_->windows().size(), 0);
            QCOMPARE(prompts_.savePrompts, QStringList{"long.md"});
            QCOMPARE(copies().size(), 0);
            QCOMPARE(readFile(path("long.md")), note);
        }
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

    // Two runs left a copy of the same file: both texts come back, in two windows of which only
    // one is bound to the file, so neither save can replace the other's text.
    void twoCopiesOfOneFileKeepBothTexts()
    {
        writeFile(path("plan.md"), "as saved\n");
        leaveCopy(path("plan.md"), QStringLiteral("as saved\nthe first run's line\n"));
        leaveCopy(path("plan.md"), QStringLiteral("as saved\nthe second run's line\n"));
        prompts_.recoveryChoices << RecoveryChoice::recover << RecoveryChoice::recover;
        manager_->start({});
        QCOMPARE(prompts_.recoveryPrompts, (QStringList{"plan.md", "plan.md"}));
        const QList<NoteWindow *> windows = manager_->windows();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows[0]->filePath(), path("plan.md"));
        QCOMPARE(windows[1]->filePath(), QString());
        QStringList texts;
        for (NoteWindow *window : windows) {
            QVERIFY(window->isWindowModified());
            texts << QString::fromStdU16String(editorOf(window).lines().back().text);
        }
        texts.sort();
        QCOMPARE(texts, (QStringList{"the first run's line", "the second run's line"}));
        QCOMPARE(prompts_.notices.size(), 1);
        QVERIFY2(prompts_.notices[0].contains("plan.md") && prompts_.notices[0].contains("both"),
                 qPrintable(prompts_.notices[0]));
        QCOMPARE(copies().size(), 2);
        QCOMPARE(readFile(path("plan.md")), QByteArray("as saved\n"));
    }

    // The recovery folder cannot be made (a file is where it should be; a read-only folder or a
    // full disk refuse the same way): the user hears of it once, and the copy is tried again
    // until it is written.
    void failingCopiesAreToldOnceAndRetried()
    {
        writeFile(store_->folder(), "in the way");
        NoteWindow *window = manager_->newDocument();
        NoteKeeper::of(window->document())->setRetryDelay(std::chrono::milliseconds(20));
        writerOf(window).setDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(20));
        QSignalSpy written(&writerOf(window), &RecoveryWriter::written);
        editorOf(window).appendText(u"words at risk");
        QTRY_VERIFY(written.size() >= 3);
        for (const QList<QVariant> &call : written)
            QCOMPARE(call.constFirst().toBool(), false);
        QCOMPARE(prompts_.warnings.size(), 1);
        QVERIFY2(prompts_.warnings[0].message.contains("Untitled"),
                 qPrintable(prompts_.warnings[0].message));
        QVERIFY2(prompts_.warnings[0].reason.contains(store_->folder()),
                 qPrintable(prompts_.warnings[0].reason));

        QVERIFY(QFile::remove(store_->folder()));
        QTRY_COMPARE(copies().size(), 1);
        QVERIFY(readFile(QDir(store_->folder()).filePath(copies().constFirst()))
                    .contains("words at risk"));
        QCOMPARE(prompts_.warnings.size(), 1);
        QVERIFY(prompts_.errors.isEmpty());
    }

    // The file of an open note is replaced by something that is no note file: the window goes
    // on (a pipe blocked it, a link to /dev/zero was read until memory ran out), and saving asks
    // first and never writes into a pipe or a device.
    void oddFileInPlaceOfAnOpenNote_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal"); // empty: the save replaces it
        QTest::newRow("pipe") << "pipe"
                              << "a pipe";
        QTest::newRow("link to a device") << "zero"
                                          << "a device";
        QTest::newRow("larger than a note") << "large" << QString();
    }
    void oddFileInPlaceOfAnOpenNote()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        const QString note = path("note.md");
        writeFile(note, "as opened\n");
        NoteWindow *window = manager_->openFile(note);
        QVERIFY(window);
        QVERIFY(QFile::remove(note));
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(note).constData(), 0600), 0);
        } else if (kind == "zero") {
            // As root, a save that wrongly followed the link would replace the device it names:
            // a device node of the test's own, then, and /dev/zero only where nothing may
            // replace it.
            const QString zero = path("zero");
            if (::mknod(QFile::encodeName(zero).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
                QVERIFY2(::geteuid() != 0, "root could not make a device node");
            QVERIFY(QFile::link(QFileInfo::exists(zero) ? zero : QString("/dev/zero"), note));
        } else {
            QFile large(note);
            QVERIFY(large.open(QIODevice::WriteOnly));
            QVERIFY(large.resize(FileReader::noteSizeLimit + 1)); // sparse: takes no space
        }
        // Well past the watch's settling time, so its check has run.
        QTest::qWait(DiskChangeMonitor::settleMilliseconds * 5);
        QVERIFY(prompts_.diskPrompts.isEmpty());
        QVERIFY(prompts_.errors.isEmpty());
        QCOMPARE(editorOf(window).lines().front().text, u"as opened");

        editorOf(window).appendText(u"more");
        prompts_.overwriteAnswers << true;
        const bool saved = manager_->save(window);
        QCOMPARE(prompts_.diskPrompts, QStringList{"note.md"});
        QCOMPARE(saved, refusal.isEmpty());
        QCOMPARE(window->isWindowModified(), !saved);
        if (saved) {
            QVERIFY(readFile(note).endsWith("\nas opened\nmore\n"));
            return;
        }
        QCOMPARE(prompts_.errors.size(), 1);
        QVERIFY2(prompts_.errors[0].reason.contains(refusal),
                 qPrintable(prompts_.errors[0].reason));
        if (kind == "zero")
            QVERIFY(!QFileInfo(QFileInfo(note).symLinkTarget()).isFile());
        else
            QCOMPARE(QFileInfo(note).isFile(), false);
    }
};

TAVRINOL_TEST_MAIN(NoteSafetyTest)
#include "NoteSafetyTest.moc"
