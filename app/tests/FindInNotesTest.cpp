// Tests of Edit → Find in Notes…: its folder, the hits it lists, and opening a hit in the note's
// window, a new one or the one already open, at the hit's line.
#include "AppTesting.h"
#include "DocumentManager.h"
#include "FindInNotesDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

// Drives Find in Notes through real windows: each test opens a note or a blank document, triggers
// the menu item, and reads the dialog's fields, hit list and status text. init() writes a fixture
// of two notes, one in a subfolder, and builds a new DocumentManager, which cleanup() drops. The
// temporary folder belongs to the class, so files written by one test stay for the next; the test
// that adds an unreadable note therefore comes last, as its extra row would break the exact lists
// checked earlier.
class FindInNotesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    ManualEnvironment time_;
    ScriptedPrompts prompts_;
    // Declared after the environment and prompts it is built from, so it is also destroyed before
    // them.
    std::unique_ptr<DocumentManager> manager_;

    // Finds the item by its exact title, mnemonic and ellipsis included, so renaming the command
    // makes this return null and search() with it.
    static QAction *findInNotesAction(NoteWindow *window)
    {
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (item->text() == QStringLiteral("Find in N&otes…"))
                    return item;
        return nullptr;
    }

    // Opens the dialog from the window's menu and searches for \a phrase.
    static FindInNotesDialog *search(NoteWindow *window, const QString &phrase)
    {
        QAction *action = findInNotesAction(window);
        if (!action)
            return nullptr;
        action->trigger();
        auto *dialog = window->findChild<FindInNotesDialog *>();
        if (!dialog)
            return nullptr;
        QSignalSpy finished(dialog, &FindInNotesDialog::searchFinished);
        dialog->phraseField()->setText(phrase);
        QTest::keyClick(dialog->phraseField(), Qt::Key_Return);
        // wait() counts only emissions that arrive after it is called, so the search has to finish
        // through the event loop; one that finished inside the key press would time out here and
        // give null.
        if (!finished.wait(5000))
            return nullptr;
        return dialog;
    }

    // Flattens each top-level row to "file|line|time|text", so that one comparison covers the
    // order of the hits as well as their content. Children, such as skipped notes, are not
    // included.
    static QStringList rows(const QTreeWidget *list)
    {
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem *item = list->topLevelItem(row);
            texts << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(
                QLatin1Char('|'));
        }
        return texts;
    }

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        prompts_ = ScriptedPrompts();
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
        writeFile(folder_.filePath(QStringLiteral("a.md")),
                  "---\ntimer: 00:10:00\n---\n\nAgenda\n[00:09:00.000] first\n"
                  "[00:08:00.000] the budget, at last\n");
        QDir(folder_.path()).mkpath(QStringLiteral("older"));
        // The capital B differs from a.md's "budget" on purpose: the match-case test tells the two
        // notes apart by it.
        writeFile(folder_.filePath(QStringLiteral("older/b.md")),
                  "x\ny\n[00:05:00.000] Budget plans\n");
    }
    void cleanup() { manager_.reset(); }

    void shortcutIsBesideFind()
    {
        NoteWindow *window = manager_->openFile(folder_.filePath(QStringLiteral("a.md")));
        QCOMPARE(findInNotesAction(window)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    }

    // The note's folder, searched with its subfolders; a hit opens its note at the hit's line,
    // in the window already showing it or in a new one.
    void opensHitsAtTheirLines()
    {
        NoteWindow *a = manager_->openFile(folder_.filePath(QStringLiteral("a.md")));
        FindInNotesDialog *dialog = search(a, QStringLiteral("budget"));
        QVERIFY(dialog);
        QCOMPARE(dialog->folderField()->text(), QDir::toNativeSeparators(folder_.path()));
        // The line column counts from 1 in the file, front matter included, hence 7 for a.md. The
        // path is relative to the searched folder, and the time drops the stamp's milliseconds.
        QCOMPARE(rows(dialog->hitList()),
                 (QStringList{QStringLiteral("a.md|7|00:08:00|the budget, at last"),
                              QStringLiteral("older/b.md|3|00:05:00|Budget plans")}));
        QVERIFY2(dialog->statusLabel()->text().startsWith(QLatin1String("2 hits in 2 notes")),
                 qPrintable(dialog->statusLabel()->text()));

        QTreeWidget *list = dialog->hitList();
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(manager_->windows().size(), 2);
        NoteWindow *b = manager_->windowForFile(folder_.filePath(QStringLiteral("older/b.md")));
        QVERIFY(b);
        QCOMPARE(b->document().session().editor().caretLine(), 2);
        // Enter opened the hit and did not search again.
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(!dialog->isSearching());

        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(manager_->windows().size(), 2);
        QCOMPARE(a->document().session().editor().caretLine(), 2);
    }

    void optionsNarrowTheHits()
    {
        NoteWindow *a = manager_->openFile(folder_.filePath(QStringLiteral("a.md")));
        findInNotesAction(a)->trigger();
        auto *dialog = a->findChild<FindInNotesDialog *>();
        QVERIFY(dialog);
        dialog->matchCaseBox()->setChecked(true);
        FindInNotesDialog *again = search(a, QStringLiteral("Budget"));
        // Triggering the menu item a second time has to give the same dialog, or the box ticked
        // above would not apply to this search.
        QCOMPARE(again, dialog);
        QCOMPARE(rows(dialog->hitList()),
                 QStringList{QStringLiteral("older/b.md|3|00:05:00|Budget plans")});
        dialog->matchCaseBox()->setChecked(false);
        dialog->wholeWordsBox()->setChecked(true);
        // "budge" begins the matching word in both notes and case is ignored again, so only the
        // whole-words option can bring the hits to zero.
        search(a, QStringLiteral("budge"));
        QCOMPARE(dialog->hitList()->topLevelItemCount(), 0);
        QVERIFY2(dialog->statusLabel()->text().startsWith(QLatin1String("No hits")),
                 qPrintable(dialog->statusLabel()->text()));
    }

    // A note without a file searches the documents folder; a note that cannot be read is
    // listed apart with its reason and counted.
    void defaultFolderAndSkippedNotes()
    {
        NoteWindow *fresh = manager_->newDocument();
        findInNotesAction(fresh)->trigger();
        auto *dialog = fresh->findChild<FindInNotesDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->folderField()->text(),
                 QDir::toNativeSeparators(
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        // The byte E9 followed by a newline is not valid UTF-8. The file does contain "budget", so
        // it would be a hit if it could be read.
        writeFile(folder_.filePath(QStringLiteral("old.md")), "budget caf\xe9\n");
        dialog->folderField()->setText(folder_.path());
        // search() triggers the menu item again, and the folder typed above must survive that for
        // the counts below to hold.
        search(fresh, QStringLiteral("budget"));
        QTreeWidget *list = dialog->hitList();
        // Two hits and one group row, which comes last and holds the skipped notes as its
        // children.
        QCOMPARE(list->topLevelItemCount(), 3);
        QTreeWidgetItem *skipped = list->topLevelItem(2);
        QCOMPARE(skipped->text(0), QStringLiteral("1 skipped (cannot be read)"));
        QCOMPARE(skipped->childCount(), 1);
        QCOMPARE(skipped->child(0)->text(0), QStringLiteral("old.md"));
        QVERIFY(skipped->child(0)->text(3).contains(QLatin1String("UTF-8")));
        QVERIFY(dialog->statusLabel()->text().contains(QLatin1String("1 skipped")));
        // Closing the dialog stops a search still running.
        dialog->find();
        dialog->close();
        QVERIFY(!dialog->isSearching());
    }
};

TAVRINOL_TEST_MAIN(FindInNotesTest)
#include "FindInNotesTest.moc"
