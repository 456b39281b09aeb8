// Tests of File → Open Recent: what opening and saving add, the order and the limit, a note that
// no longer exists, Clear, and the reopening of the notes open at quit.
#include "RecentNotes.h"
#include "AppTesting.h"
#include "DocumentManager.h"
#include "Preferences.h"
#include "Settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <sys/stat.h>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

// Feeds File → Open Recent by opening, saving and adding notes, then compares the shared path list
// and the menu titles built from it. RecentNotes::shared() outlives the tests, so init() clears
// it, resets the scripted answers and makes a new DocumentManager. Windows come from that manager,
// and recentTitles() finds their menu and has it filled before reading it. The last tests close
// windows and check the notes kept in Preferences for the next start, which a second manager then
// acts on.
class RecentNotesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Both are handed to the manager and are declared before it, so they are destroyed after it.
    ManualEnvironment time_;
    ScriptedPrompts prompts_;
    std::unique_ptr<DocumentManager> manager_;

    // Writes a small readable note and returns its path. The folder lasts for the whole class, so
    // a name used by several tests is written over each time.
    QString note(const QString &name)
    {
        const QString path = folder_.filePath(name);
        writeFile(path, "---\ntimer: 00:10:00\n---\n\n[00:09:00.000] text\n");
        return path;
    }

    // The titles of File → Open Recent as the window shows them.
    static QStringList recentTitles(NoteWindow *window)
    {
        // The menu has no accessor of its own, so it is searched for by its title, ampersand
        // included, one level below the menu bar.
        QMenu *recent = nullptr;
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (item->menu() && item->text() == QStringLiteral("Open &Recent"))
                    recent = item->menu();
        // A marker instead of an empty list makes a missing menu show up by name in the failed
        // comparison.
        if (!recent)
            return {QStringLiteral("<no menu>")};
        // The entries are made when the menu is about to show; without the signal the list would
        // be stale or empty.
        emit recent->aboutToShow();
        QStringList titles;
        // Separators have no text, so they are written as "-" to make their place part of the
        // comparison.
        for (QAction *item : recent->actions())
            titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return titles;
    }

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        // Entries from the test before would otherwise push the expected ones down.
        RecentNotes::shared().clear();
        // Drops answers and recorded errors left over, so that the counts in a test are its own.
        prompts_ = ScriptedPrompts();
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
    }
    void cleanup() { manager_.reset(); }

    void openedAndSavedNotesComeFirst()
    {
        const QString a = note(QStringLiteral("a.md"));
        const QString b = note(QStringLiteral("b.md"));
        manager_->openFile(a);
        manager_->openFile(b);
        NoteWindow *fresh = manager_->newDocument();
        // A new note has no path, so save() asks for one and takes this answer. The "&" in the
        // name is there for the menu check below.
        prompts_.savePaths << folder_.filePath(QStringLiteral("c&d.md"));
        QVERIFY(manager_->save(fresh));
        // Latest first: the saved note, then b, then a.
        QCOMPARE(RecentNotes::shared().paths(),
                 (QStringList{folder_.filePath(QStringLiteral("c&d.md")), b, a}));
        // Opening one again moves it up instead of listing it twice.
        manager_->openRecent(fresh, a);
        QCOMPARE(RecentNotes::shared().paths(),
                 (QStringList{a, folder_.filePath(QStringLiteral("c&d.md")), b}));
        // The number after "&" is the entry's access key. The "&" of the file name has to be
        // doubled, or Qt would take it for another access key and not show it.
        QCOMPARE(recentTitles(fresh),
                 (QStringList{"&1 a.md", "&2 c&&d.md", "&3 b.md", "-", "&Clear List"}));
    }

    void keepsTheLastTen()
    {
        // Twelve paths go in, n0 to n11. The ten latest stay, so the list runs from n11 down to
        // n2. The files are never created: add() takes the paths as they are.
        for (int i = 0; i < 12; ++i)
            RecentNotes::shared().add(folder_.filePath(QStringLiteral("n%1.md").arg(i)));
        const QStringList paths = RecentNotes::shared().paths();
        QCOMPARE(paths.size(), 10);
        QCOMPARE(paths.first(), folder_.filePath(QStringLiteral("n11.md")));
        QCOMPARE(paths.last(), folder_.filePath(QStringLiteral("n2.md")));
    }

    // Saving the note already at the top leaves the settings file as it is (it would be flushed
    // to disk on the GUI thread after every save); another note is written as before.
    void theNoteAtTheTopIsNotWrittenAgain()
    {
        // This path is added twice; only the first time may touch the settings file.
        const QString a = folder_.filePath(QStringLiteral("a.md"));
        RecentNotes::shared().add(a);
        const QString file = Settings::open()->fileName();
        // Settings files are replaced as a whole when written, so a write shows as a new inode
        // number. This also tells apart writes too close together for a file time. A failed stat
        // gives 0, ruled out below.
        const auto inode = [&] {
            struct stat info {};
            return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
        };
        const auto written = inode();
        QVERIFY(written != 0);
        RecentNotes::shared().add(a);
        QCOMPARE(inode(), written);
        // The counter-check: a real change must give another inode, or the equality above would
        // prove nothing.
        RecentNotes::shared().add(folder_.filePath(QStringLiteral("b.md")));
        QVERIFY(inode() != written);
        QCOMPARE(RecentNotes::shared().paths().first(), folder_.filePath(QStringLiteral("b.md")));
    }

    void sameNamesShowTheirFolders()
    {
        // Only the folder is made. Neither notes.md exists, and the titles are built from the
        // paths alone.
        QDir(folder_.path()).mkpath(QStringLiteral("x"));
        RecentNotes::shared().add(folder_.filePath(QStringLiteral("x/notes.md")));
        RecentNotes::shared().add(folder_.filePath(QStringLiteral("notes.md")));
        NoteWindow *window = manager_->newDocument();
        const QStringList titles = recentTitles(window);
        // The later path comes first. Since both are called notes.md, the folder follows the name;
        // in the other tests, where names differ, the title is the name alone.
        QCOMPARE(titles.mid(0, 2),
                 (QStringList{"&1 notes.md — " + QDir::toNativeSeparators(folder_.path()),
                              "&2 notes.md — " + QDir::toNativeSeparators(folder_.filePath("x"))}));
    }

    void aNoteThatIsGoneIsTakenOffWithAMessage()
    {
        const QString gone = note(QStringLiteral("gone.md"));
        const QString kept = note(QStringLiteral("kept.md"));
        RecentNotes::shared().add(gone);
        RecentNotes::shared().add(kept);
        // Removed only after it was added, so the list still names a file that is no longer there.
        QVERIFY(QFile::remove(gone));
        NoteWindow *window = manager_->newDocument();
        // The failed opening returns null, reports one error, drops the entry and opens no window,
        // so just the one from newDocument() remains.
        QCOMPARE(manager_->openRecent(window, gone), nullptr);
        QCOMPARE(prompts_.errors.size(), 1);
        QCOMPARE(prompts_.errors.first().message,
                 "“" + QDir::toNativeSeparators(gone) + "” could not be opened.");
        QCOMPARE(RecentNotes::shared().paths(), QStringList{kept});
        QCOMPARE(manager_->windows().size(), 1);
    }

    void clearEmptiesTheMenu()
    {
        RecentNotes::shared().add(note(QStringLiteral("a.md")));
        NoteWindow *window = manager_->newDocument();
        // Three entries: the note, the separator and "&Clear List".
        QCOMPARE(recentTitles(window).size(), 3);
        RecentNotes::shared().clear();
        // An empty list shows a single line of text, without the separator or the clear entry.
        QCOMPARE(recentTitles(window), QStringList{"No Recent Notes"});
    }

    // With the preference on, a start without files opens the notes open at the last quit.
    void reopensTheNotesOpenAtQuit_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("preference on") << true;
        QTest::newRow("preference off") << false;
    }

    void reopensTheNotesOpenAtQuit()
    {
        QFETCH(bool, reopen);
        const QString a = note(QStringLiteral("a.md"));
        const QString b = note(QStringLiteral("b.md"));
        manager_->openFile(a);
        manager_->openFile(b);
        // This window is open at quit too, but it has no path, so it is missing from the recorded
        // list.
        manager_->newDocument();
        QVERIFY(manager_->closeAll());
        // The windows go away through the event loop; the second manager should start only after
        // that.
        QTRY_VERIFY(manager_->windows().isEmpty());
        QCOMPARE(Preferences::shared().notesOpenAtQuit(), (QStringList{a, b}));

        // Set after the quit: the notes are recorded either way, and the preference decides only
        // what the next start does with them.
        Preferences::shared().setReopensNotes(reopen);
        // A new manager plays the part of the next start, with no files given.
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
        manager_->start({});
        QStringList open;
        for (NoteWindow *window : manager_->windows())
            open << window->filePath();
        // With the preference off, one untitled window opens, whose empty path makes the list a
        // single empty string.
        QCOMPARE(open, (reopen ? QStringList{a, b} : QStringList{QString()}));
        // Kept in the settings file, so it has to be switched off again for the tests that follow.
        Preferences::shared().setReopensNotes(false);
    }

    void closingTheLastWindowRecordsItsNote()
    {
        const QString a = note(QStringLiteral("a.md"));
        NoteWindow *first = manager_->openFile(a);
        NoteWindow *second = manager_->newDocument();
        // A window closed while others stay open is no quit. Only closing the last one, without
        // closeAll(), records what was open.
        QVERIFY(second->close());
        QTRY_COMPARE(manager_->windows().size(), 1);
        QVERIFY(first->close());
        QCOMPARE(Preferences::shared().notesOpenAtQuit(), QStringList{a});
    }
};

TAVRINOL_TEST_MAIN(RecentNotesTest)
#include "RecentNotesTest.moc"
