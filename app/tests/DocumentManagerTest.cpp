// Tests of DocumentManager with real files: open and save round trips, refused files, failed
// saves, plain text files, close prompts and windows already open.
#include "DocumentManager.h"
#include "AppTesting.h"
#include "FileReader.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"

#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrinol;
using tavrinol::testing::editorOf;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;
using SaveChoice = DocumentPrompts::SaveChoice;
// QTest keeps the values of a data row by meta type, so the SaveChoice column of
// closingAsksAboutChanges_data needs this declaration, which has to stand at global scope.
Q_DECLARE_METATYPE(SaveChoice)

class DocumentManagerTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // The clock moves when a test calls advance(), which makes the remaining times exact enough to
    // compare with QCOMPARE. init() does not replace it, so a test has to count from its own start
    // rather than from a fixed moment.
    ManualEnvironment time_;
    // Answers are queued here before the call that asks for them, and the questions, errors and
    // notices that came up are read back afterwards.
    ScriptedPrompts prompts_;
    // Declared last, so it is destroyed first, while the prompts and the clock it was built with
    // still exist.
    std::unique_ptr<DocumentManager> manager_;

    // Takes the name as UTF-8, so a name with other bytes has to be put together with
    // QFile::encodeName, as cleanup() does. The file need not exist.
    QString path(const char *name) const { return folder_.filePath(QString::fromUtf8(name)); }

private slots:
    // QTest calls this before each test function and each of its data rows, so no row sees answers
    // or windows left by the one before.
    void init()
    {
        QVERIFY(folder_.isValid());
        // The object is assigned to, not replaced, and this comes before the manager is made.
        // Unused answers of an earlier test would otherwise be given to the wrong question.
        prompts_ = ScriptedPrompts();
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
    }
    void cleanup()
    {
        // The manager goes before the files do: an open note reacts when its file is deleted, and
        // emptying the folder under it would set that off.
        manager_.reset();
        // A name that is not UTF-8 cannot be removed by the name QDir decodes from it.
        ::unlink((QFile::encodeName(folder_.path()) + "/caf\xe9.md").constData());
        // This removes the folder itself as well, while folder_ goes on handing out the same path.
        // The mkpath() after it puts an empty folder back for the next test.
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void startsWithOneNewNote()
    {
        // An empty list of files still has to end in a window, so that the program does not start
        // with nothing on the screen.
        manager_->start({});
        QCOMPARE(manager_->windows().size(), 1);
        NoteWindow *window = manager_->windows().constFirst();
        // Qt replaces "[*]" with a modified mark when it draws the title, but windowTitle()
        // returns the placeholder itself. The expected titles therefore contain it whether or not
        // the note is modified.
        QCOMPARE(window->windowTitle(), QStringLiteral("Untitled[*] — Tavrinol"));
        QVERIFY(!window->isWindowModified());
    }

    // Notes without a file are told apart by number; a closed one's number is given out again,
    // and a saved one gives its number up.
    void numbersNotesWithoutFile()
    {
        NoteWindow *first = manager_->newDocument();
        NoteWindow *second = manager_->newDocument();
        NoteWindow *third = manager_->newDocument();
        // The first note carries no number and counting goes on from 2, so there is no "Untitled
        // 1".
        QCOMPARE((QStringList{first->windowTitle(), second->windowTitle(), third->windowTitle()}),
                 (QStringList{"Untitled[*] — Tavrinol", "Untitled 2[*] — Tavrinol",
                              "Untitled 3[*] — Tavrinol"}));

        QVERIFY(second->close());
        // The closed window may leave the list only after events have run. Waiting for it here
        // makes sure its number is free before the next note asks for one.
        QTRY_COMPARE(manager_->windows().size(), 2);
        QCOMPARE(manager_->newDocument()->displayName(), QStringLiteral("Untitled 2"));

        // A note without a file has to ask for a path, so the answer must be queued before save()
        // is called.
        prompts_.savePaths << path("first.md");
        QVERIFY(manager_->save(first));
        QCOMPARE(prompts_.proposedPaths, QStringList{QStringLiteral("Untitled.md")});
        // Open at this point are first.md, "Untitled 3" and the new "Untitled 2". The lowest free
        // name is the plain one that the saved note gave up.
        QCOMPARE(manager_->newDocument()->displayName(), QStringLiteral("Untitled"));
    }

    // The whole way a person goes: write against a running timer, save, close, open again.
    void savedStampsComeBack()
    {
        NoteWindow *window = manager_->newDocument();
        TimerEngine &timer = window->document().session().timer();
        timer.start();
        // The first text is written 12 s into the countdown and the second after 30 s more, so the
        // two stretches get different stamps.
        time_.advance(12);
        // The newline starts a second line, while U+2028 is a break inside that line. Both have to
        // survive the file without turning into one another.
        editorOf(window).appendText(u"Welcome\nAgenda\u2028with a soft break");
        time_.advance(30);
        editorOf(window).appendText(u"Questions — ünïcödé");
        QVERIFY(window->isWindowModified());
        // Taken before the save, so the reopened note is measured against what was typed and not
        // against what the writer made of it.
        const auto written = editorOf(window).lines();
        QVERIFY(written.front().stamp.has_value());

        prompts_.savePaths << path("meeting.md");
        QVERIFY(manager_->save(window));
        QCOMPARE(prompts_.proposedPaths, QStringList{QStringLiteral("Untitled.md")});
        QVERIFY(!window->isWindowModified());
        QCOMPARE(window->windowTitle(), QStringLiteral("meeting.md[*] — Tavrinol"));
        QVERIFY(window->close());
        // Opening a file that is already open returns its window. The old window must be gone
        // first, or the next lines would compare the note with itself and read nothing from the
        // disk.
        QTRY_VERIFY(manager_->windows().isEmpty());

        NoteWindow *reopened = manager_->openFile(path("meeting.md"));
        QVERIFY(reopened);
        QCOMPARE(editorOf(reopened).lines(), written);
        TimerEngine &restored = reopened->document().session().timer();
        // The timer was running when the note was saved but comes back paused, so no time is lost
        // between opening the note and resuming it.
        QCOMPARE(restored.phase(), TimerEngine::Phase::paused);
        // A new note's timer lasts 3600 s, and 12 + 30 = 42 s of it were used, which leaves 3558
        // s.
        QCOMPARE(restored.remaining(), 3600.0 - 42);
        QVERIFY(!reopened->isWindowModified());
        QVERIFY(prompts_.errors.isEmpty());
    }

    // Lines typed before the timer starts and after, that a plain writer would not give back:
    // indented ones, one typed like a stamp, soft breaks in a row; and a stamp taken between two
    // milliseconds, whose shown tenth must not move when it is saved.
    void typedLinesComeBackAsTyped()
    {
        NoteWindow *window = manager_->newDocument();
        // Three newlines make four lines out of this text. They are added before the timer starts
        // and so carry no stamp, not even the one that begins with the text of a stamp.
        editorOf(window).appendText(u"\u2028Plan\n  - sub item\n[00:10:00.000] typed\n\\server");
        TimerEngine &timer = window->document().session().timer();
        timer.start();
        // This leaves 3587.09996 s, which is 3587.100 when rounded to milliseconds. Cut to tenths,
        // the first gives .0 and the second .1, so a stamp rounded only while saving could change
        // what it shows.
        time_.advance(12.90004);
        editorOf(window).appendText(u"point\u2028\u2028after two soft breaks\n    indented");
        const auto written = editorOf(window).lines();
        // Four lines from before the start and two from after it. Index 4 is therefore the first
        // stamped line, the one beginning with "point", and the checks below rely on that.
        QCOMPARE(written.size(), std::size_t(6));
        QVERIFY(!written[1].stamp && written[4].stamp);

        prompts_.savePaths << path("typed.md");
        QVERIFY(manager_->save(window));
        QVERIFY(window->close());
        QTRY_VERIFY(manager_->windows().isEmpty());
        NoteWindow *reopened = manager_->openFile(path("typed.md"));
        QVERIFY(reopened);
        QCOMPARE(editorOf(reopened).lines(), written);
        // The formatted text is compared as well as the lines, because the tenth a person sees is
        // what must stay the same.
        QCOMPARE(StampFormatter::string(*editorOf(reopened).lines()[4].stamp->remaining,
                                        StampFormat::exact),
                 StampFormatter::string(*written[4].stamp->remaining, StampFormat::exact));
    }

    // A note whose file another program deletes says so in its title, holds the only copy of
    // the text now, so closing asks, and saving asks where (proposing the old place).
    void aNoteWhoseFileIsDeletedAsksBeforeItGoes()
    {
        writeFile(path("gone.md"), "the only copy soon\n");
        NoteWindow *window = manager_->openFile(path("gone.md"));
        QVERIFY(window);
        QVERIFY(QFile::remove(path("gone.md")));
        // News of the deletion arrives through the event loop, so the state is waited for. The
        // title, the modified mark and the notice are checked once it is there.
        QTRY_VERIFY(window->isFileGone());
        QVERIFY(window->windowTitle().contains("(moved or deleted)"));
        // Nothing was typed, yet the note counts as modified, because closing it now would lose
        // the text.
        QVERIFY(window->isWindowModified());
        QCOMPARE(prompts_.notices.size(), 1);
        // An empty optional stands for a dismissed file question. save() then returns false and
        // the note stays as it was.
        prompts_.savePaths << std::optional<QString>();
        QVERIFY(!manager_->save(window));
        QCOMPARE(prompts_.proposedPaths, QStringList{path("gone.md")});
        // Ctrl+S, which saves in the background, asks too rather than write the old name.
        prompts_.savePaths << std::optional<QString>();
        // The signal is emitted directly in place of the key press. It has no result to check, so
        // the growing list of proposed paths shows that the question came up again.
        emit window->saveRequested();
        QCOMPARE(prompts_.proposedPaths, (QStringList{path("gone.md"), path("gone.md")}));
        QVERIFY(!QFile::exists(path("gone.md")));
        // Cancel must keep the window open, as it holds the last copy of the text.
        prompts_.saveChoices << DocumentPrompts::SaveChoice::cancel;
        QVERIFY(!window->close());
        QCOMPARE(prompts_.savePrompts, QStringList{"gone.md"});
    }

    // Many stamps taken live at moments between two milliseconds, on the countdown and on the
    // clock: after a save and a reopen each shows the very tenth it showed before.
    void liveStampsShowTheSameTenthAfterASave()
    {
        NoteWindow *window = manager_->newDocument();
        NoteEditorController &editor = editorOf(window);
        TimerEngine &timer = window->document().session().timer();
        timer.start();
        // The steps add up to about 250 s, far below the 3600 s of the timer, so it does not run
        // out and every line is written against a running countdown.
        for (int i = 0; i < 2500; ++i) {
            // The first 1250 lines are stamped in the mode a new note starts with, the other 1250
            // with the time of day.
            if (i == 1250)
                editor.setStampMode(StampMode::clock);
            // Steps that land anywhere within a millisecond, often near a tenth's edge.
            time_.advance(0.0999 + (i % 17) * 0.0000173);
            // One line per step, so the index of a line in the note is also the number of its
            // step.
            editor.appendText(u"line");
        }
        // Lines without a remaining time are passed over here, so the caller has to check the
        // count to notice a missing one.
        const auto shown = [](const NoteEditorController &note) {
            QStringList texts;
            for (const NoteSnapshot::Line &line : note.lines())
                if (line.stamp && line.stamp->remaining)
                    texts << QString::fromStdU16String(
                        StampFormatter::string(*line.stamp->remaining, StampFormat::exact));
            return texts;
        };
        const QStringList before = shown(editor);
        // All 2500 lines must be in the list, which also shows that the stamps taken in clock mode
        // carry the remaining time.
        QCOMPARE(before.size(), 2500);
        const auto written = editor.lines();
        prompts_.savePaths << path("live.md");
        QVERIFY(manager_->save(window));
        QVERIFY(window->close());
        QTRY_VERIFY(manager_->windows().isEmpty());
        NoteWindow *reopened = manager_->openFile(path("live.md"));
        QVERIFY(reopened);
        const auto read = editorOf(reopened).lines();
        // The sizes are compared first because the loop uses one index for both lists. QCOMPARE
        // leaves the test when they differ.
        QCOMPARE(read.size(), written.size());
        // Comparing line by line names the first index that differs, where comparing the whole
        // lists would only say that they are not equal.
        for (std::size_t i = 0; i < read.size(); ++i)
            QVERIFY2(read[i] == written[i], qPrintable(QString::number(i)));
        QCOMPARE(shown(editorOf(reopened)), before);
    }

    // The second column is a piece of the reason shown to the user, not the whole sentence, so
    // each kind of refusal is told apart without fixing its wording.
    void refusesFilesItCannotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not UTF-8") << "latin1.txt"
                                   << "UTF-8";
        QTest::newRow("folder") << "folder.md"
                                << "regular file";
        QTest::newRow("missing") << "missing.md"
                                 << "does not exist";
        QTest::newRow("pipe") << "pipe.md"
                              << "a pipe";
        QTest::newRow("link to a device") << "zero.md"
                                          << "a device";
        QTest::newRow("larger than a note") << "huge.md"
                                            << "larger than";
        // Decoding and encoding this name does not give the same bytes back, so the file cannot be
        // reached through a QString even though it exists.
        QTest::newRow("name not UTF-8") << QFile::decodeName("caf\xe9.md") << "not valid UTF-8";
    }
    void refusesFilesItCannotRead()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // Every row creates all of these files and opens one of them. The listing taken below is
        // thus the same kind of folder for each refusal.
        writeFile(path("latin1.txt"), "caf\xe9\n");
        QDir(folder_.path()).mkdir(QStringLiteral("folder.md"));
        // Opening a pipe to read normally blocks until somebody writes to it. Nobody does here, so
        // a reader that opened first and asked later would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.md")).constData(), 0600), 0);
        // The name looks like a note, and only following the link shows that a device is behind
        // it. Reading /dev/zero would not come to an end.
        QVERIFY(QFile::link("/dev/zero", path("zero.md")));
        QFile huge(path("huge.md"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that has to be refused.
        QVERIFY(huge.resize(FileReader::noteSizeLimit + 1)); // sparse: takes no space
        huge.close();
        const QByteArray undecodable = QFile::encodeName(folder_.path()) + "/caf\xe9.md";
        // Created with the system call because the name has to reach the disk as raw bytes, which
        // no QString can carry.
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        const QStringList before = QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden);

        QVERIFY(!manager_->openFile(folder_.filePath(name)));
        QVERIFY(manager_->windows().isEmpty());
        QCOMPARE(prompts_.errors.size(), 1);
        QVERIFY2(prompts_.errors.constFirst().message.contains(name),
                 qPrintable(prompts_.errors.constFirst().message));
        QVERIFY2(prompts_.errors.constFirst().reason.contains(reason),
                 qPrintable(prompts_.errors.constFirst().reason));
        // A refused file must leave no trace: nothing new beside it and nothing removed.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QCOMPARE(readFile(path("latin1.txt")), QByteArray("caf\xe9\n"));
    }

    // Permissions do not stop root, so the saves fail on a folder in the way, or a file where a
    // folder should be.
    void failedSaveKeepsTheNoteModified_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder in the way") << "taken.md";
        QTest::newRow("below a regular file") << "plain.txt/note.md";
    }
    // In one row the target is a folder with a file in it, in the other its parent is a regular
    // file. Neither can be written, whatever the permissions are.
    void failedSaveKeepsTheNoteModified()
    {
        QFETCH(QString, target);
        QDir(folder_.path()).mkdir(QStringLiteral("taken.md"));
        writeFile(path("taken.md/inside.txt"), "kept");
        writeFile(path("plain.txt"), "kept");

        NoteWindow *window = manager_->newDocument();
        editorOf(window).appendText(u"unsaved words");
        // The path is built from folder_ directly because path() takes a C string and the target
        // comes from the data row as a QString.
        prompts_.savePaths << folder_.filePath(target);
        QVERIFY(!manager_->save(window));
        QVERIFY(window->isWindowModified());
        // The note takes on a path only when the save succeeds. With the failed path set, the next
        // save would go there without asking.
        QCOMPARE(window->filePath(), QString());
        QCOMPARE(prompts_.errors.size(), 1);
        QVERIFY(prompts_.errors.constFirst().message.contains(QFileInfo(target).fileName()));
        QVERIFY(!prompts_.errors.constFirst().reason.isEmpty());
        QCOMPARE(readFile(path("taken.md/inside.txt")), QByteArray("kept"));
        QCOMPARE(readFile(path("plain.txt")), QByteArray("kept"));
        // Only regular files are listed, so the folder taken.md does not show up. Anything besides
        // plain.txt would be a half-written file left behind by the failed save.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("plain.txt")});
    }

    void plainTextIsSavedAsANewNote()
    {
        writeFile(path("todo.txt"), "milk\nbread\n");
        NoteWindow *window = manager_->openFile(path("todo.txt"));
        QVERIFY(window);
        QCOMPARE(editorOf(window).lines().size(), size_t(2));
        editorOf(window).appendText(u"eggs");

        prompts_.savePaths << std::nullopt;
        QVERIFY(!manager_->save(window));
        QCOMPARE(prompts_.proposedPaths, QStringList{path("todo.md")});
        QCOMPARE(readFile(path("todo.txt")), QByteArray("milk\nbread\n"));

        prompts_.savePaths << path("todo.md");
        QVERIFY(manager_->save(window));
        QCOMPARE(readFile(path("todo.txt")), QByteArray("milk\nbread\n"));
        QVERIFY(readFile(path("todo.md")).contains("eggs"));
        // The window now belongs to the new file, and the text file it was opened from stays as it
        // was on the disk.
        QCOMPARE(window->filePath(), path("todo.md"));
        // From now on the note has a note file of its own: saving asks nothing.
        editorOf(window).appendText(u"butter");
        QVERIFY(manager_->save(window));
        // One proposal came from the dismissed save and one from the accepted save. The third save
        // added none, and no answer was queued for it.
        QCOMPARE(prompts_.proposedPaths.size(), 2);
    }

    // Markdown someone else wrote, opened, edited and saved in place: every line of it is still
    // in the file, in order, with the edit.
    void otherMarkdownKeepsEveryLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The "---" on the first line could be taken for the start of a note's header, but no
        // second one closes it.
        QTest::newRow("thematic break first")
            << QByteArray("---\n# Project plan\nWe ship in March.\n- item one\n");
        // This block is closed like a note's header, but its keys belong to somebody else and must
        // be written back.
        QTest::newRow("front matter")
            << QByteArray("---\ntitle: Plan\nauthor: Ann\n---\n# Project plan\n");
    }
    void otherMarkdownKeepsEveryLine()
    {
        QFETCH(QByteArray, file);
        writeFile(path("plan.md"), file);
        NoteWindow *window = manager_->openFile(path("plan.md"));
        QVERIFY(window);
        // An edit is made before the save so that the file is written anew with content of its own
        // to look for.
        editorOf(window).appendText(u"edit");
        QVERIFY(manager_->save(window));
        QVERIFY(prompts_.errors.isEmpty());

        const QList<QByteArray> saved = readFile(path("plan.md")).split('\n');
        // The place where the next search starts. Moving it past each match enforces the order and
        // makes repeated lines count: the two "---" of the front matter need two separate lines in
        // the saved file.
        qsizetype at = 0;
        for (const QByteArray &line : file.split('\n')) {
            at = saved.indexOf(line, at);
            QVERIFY2(at >= 0, line.constData());
            ++at;
        }
        QVERIFY(saved.contains("edit"));
    }

    // A text file is text, however much of it looks like a note's header or stamps.
    void plainTextLooksLikeANote()
    {
        writeFile(path("log.txt"), "---\ntimer: 00:10:00\n[10:00:00] standup\n---\n");
        NoteWindow *window = manager_->openFile(path("log.txt"));
        QVERIFY(window);
        // Each line keeps its whole text and has no stamp, including the one that begins with a
        // time in brackets.
        const std::vector<NoteSnapshot::Line> lines{{u"---", std::nullopt},
                                                    {u"timer: 00:10:00", std::nullopt},
                                                    {u"[10:00:00] standup", std::nullopt},
                                                    {u"---", std::nullopt}};
        QCOMPARE(editorOf(window).lines(), lines);
        // Still the length of a new note's timer. Had the second line been read as a header, it
        // would be 600.
        QCOMPARE(window->document().session().timer().duration(), 3600.0);
    }

    // Changed by another program, a text file is read again as text.
    void plainTextReloadsAsText()
    {
        writeFile(path("log.txt"), "first\n");
        NoteWindow *window = manager_->openFile(path("log.txt"));
        QVERIFY(window);
        writeFile(path("log.txt"), "---\n[10:00:00] standup\n---\n");
        // The reload follows the change on the disk through the event loop, so the new line count
        // is waited for.
        QTRY_COMPARE(editorOf(window).lines().size(), size_t(3));
        QCOMPARE(editorOf(window).lines()[1], NoteSnapshot::Line(u"[10:00:00] standup", {}));
        // Text taken over from the disk matches the file and is therefore no unsaved change.
        QVERIFY(!window->isWindowModified());
    }

    // "closes" is what close() must return, and "written" is whether the added word must be in the
    // file afterwards. Only saving gives both.
    void closingAsksAboutChanges_data()
    {
        QTest::addColumn<SaveChoice>("choice");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel") << SaveChoice::cancel << false << false;
        QTest::newRow("don't save") << SaveChoice::discard << true << false;
        QTest::newRow("save") << SaveChoice::save << true << true;
    }
    void closingAsksAboutChanges()
    {
        QFETCH(SaveChoice, choice);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        writeFile(path("note.md"), "old\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        editorOf(window).appendText(u"new");
        prompts_.saveChoices << choice;
        QCOMPARE(window->close(), closes);
        QCOMPARE(prompts_.savePrompts, QStringList{QStringLiteral("note.md")});
        // A window that closes may leave the list later, so the count is waited for. After a
        // cancel the window must still be there.
        QTRY_COMPARE(manager_->windows().size(), closes ? 0 : 1);
        QCOMPARE(readFile(path("note.md")).contains("new"), written);
    }

    void unchangedNoteClosesWithoutAsking()
    {
        writeFile(path("note.md"), "old\n");
        NoteWindow *window = manager_->openFile(path("note.md"));
        QVERIFY(window->close());
        QVERIFY(prompts_.savePrompts.isEmpty());
    }

    void quittingStopsAtCancel()
    {
        NoteWindow *first = manager_->newDocument();
        NoteWindow *second = manager_->newDocument();
        editorOf(first).appendText(u"one");
        editorOf(second).appendText(u"two");
        // One answer per modified note, in the order in which the notes were opened. The first is
        // discarded and closes, and the second stops the quit.
        prompts_.saveChoices << SaveChoice::discard << SaveChoice::cancel;
        QVERIFY(!manager_->closeAll());
        // A cancel does not bring back what was closed before it, so the second window is the one
        // that remains.
        QTRY_COMPARE(manager_->windows(), QList<NoteWindow *>{second});
    }

    // Of several dropped files only the first counts; dropped text is appended as typed text.
    void dropsOnTheWindow()
    {
        writeFile(path("first.txt"), "from the first file");
        writeFile(path("second.txt"), "from the second file");
        NoteWindow *window = manager_->newDocument();
        // One line is there from the start, so the counts of 2 and 3 below each stand for one drop
        // that was added.
        editorOf(window).appendText(u"note");
        // Qt delivers a drop only to the widget that accepted the drag's entry.
        const auto drop = [window](QMimeData &data) {
            const QPoint inside(10, 10);
            QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent event(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };
        QMimeData files;
        // The second file exists and the third does not, so neither another readable file nor a
        // missing one may change what the first one does.
        files.setUrls({QUrl::fromLocalFile(path("first.txt")),
                       QUrl::fromLocalFile(path("second.txt")),
                       QUrl::fromLocalFile(path("missing.txt"))});
        drop(files);
        // The text may arrive after the event handler has returned. The mime objects live until
        // the end of the test, so they outlast this wait.
        QTRY_COMPARE(editorOf(window).lines().size(), size_t(2));
        QCOMPARE(editorOf(window).lines().back().text, u"from the first file");
        QMimeData text;
        text.setText(QStringLiteral("dropped words"));
        drop(text);
        QTRY_COMPARE(editorOf(window).lines().size(), size_t(3));
        QCOMPARE(editorOf(window).lines().back().text, u"dropped words");
        // A dropped file goes into the note under the pointer and does not open a window of its
        // own.
        QCOMPARE(manager_->windows().size(), 1);
        QCOMPARE(*time_.beeps, 0);
    }

    void openFileAlreadyOpenBringsItsWindow()
    {
        writeFile(path("note.md"), "text\n");
        QVERIFY(QFile::link(path("note.md"), path("link.md")));
        NoteWindow *window = manager_->openFile(path("note.md"));
        // The same file by another spelling of its path, and below by a symbolic link. Files are
        // matched by where the path leads, since two windows on one file could overwrite each
        // other's text.
        QCOMPARE(manager_->openFile(folder_.path() + QStringLiteral("/./note.md")), window);
        QCOMPARE(manager_->openFile(path("link.md")), window);
        QCOMPARE(manager_->windows().size(), 1);
    }
};

TAVRINOL_TEST_MAIN(DocumentManagerTest)
#include "DocumentManagerTest.moc"
