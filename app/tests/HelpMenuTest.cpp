// Tests of the Help menu: the shortcut list follows the menus' own actions and no key serves two
// commands; About names the version and the recovery folder.
#include "AboutDialog.h"
#include "AppTesting.h"
#include "ShortcutsDialog.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

// Checks the shortcut list and the About text against windows built by the test environment. Most
// tests build a window, sometimes change its actions or state, and then read either
// ShortcutsDialog::rows(), the plain list of menu, command and keys, or the dialog's table, where
// menus are top-level items and commands their children. Rows are taken after the change, because
// the list reflects the actions at the time it is built. Expected keys go through native(), so
// they compare equal in whatever notation the platform displays.
Q_DECLARE_METATYPE(tavrinol::ShortcutsDialog::Row)

class HelpMenuTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    std::unique_ptr<NoteWindow> makeWindow() { return time_.newWindow(); }

    // Turns a portable spelling such as "Ctrl+S" into the text the platform shows for it, which is
    // what the rows hold.
    static QString native(const char *keys)
    {
        return QKeySequence(QString::fromUtf8(keys)).toString(QKeySequence::NativeText);
    }

private slots:
    // Qt Test runs the function of the same name without "_data" once for each row added here. The
    // titles are written without the mnemonic's ampersand, as the list shows them.
    void listsCommandsWithTheirKeys_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("keys");
        QTest::newRow("save") << "File"
                              << "Save" << native("Ctrl+S");
        // A command without a shortcut is still listed, with an empty key text.
        QTest::newRow("open recent") << "File"
                                     << "Open Recent" << QString();
        QTest::newRow("copy stamped") << "Edit"
                                      << "Copy with Timestamps" << native("Ctrl+Shift+C");
        QTest::newRow("find") << "Edit"
                              << "Find…" << native("Ctrl+F");
        QTest::newRow("go to time") << "Edit"
                                    << "Go to Time…" << native("Ctrl+Shift+L");
        // Several keys of one command are joined by ", " in the order the action holds them, so
        // swapping them would fail the row.
        QTest::newRow("zoom in") << "View"
                                 << "Zoom In" << native("Ctrl++") + ", " + native("Ctrl+=");
        QTest::newRow("actual size") << "View"
                                     << "Actual Size" << QString();
        QTest::newRow("export") << "Timer"
                                << "Export as Text…" << native("Ctrl+E");
        QTest::newRow("about") << "Help"
                               << "About Tavrinol" << QString();
        QTest::newRow("soft break") << "In the text"
                                    << "Soft line break (the line keeps one stamp)"
                                    << native("Shift+Return") + ", " + native("Ctrl+Return");
    }

    void listsCommandsWithTheirKeys()
    {
        QFETCH(QString, menu);
        QFETCH(QString, command);
        QFETCH(QString, keys);
        const auto window = makeWindow();
        const QList<ShortcutsDialog::Row> rows = ShortcutsDialog::rows(*window->menuBar());
        // All three fields have to match in a single row; a command listed under another menu does
        // not count.
        QVERIFY(rows.contains((ShortcutsDialog::Row{menu, command, keys})));
    }

    // The list is read from the actions each time, so it cannot go stale.
    void followsTheActions()
    {
        const auto window = makeWindow();
        QAction *findNext = nullptr;
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == QStringLiteral("Find Ne&xt"))
                    findNext = action;
        QVERIFY(findNext);
        // setShortcut() replaces all the action's keys, so F4 must be the whole key text. It is
        // set before the dialog is built, which is when the table is filled.
        findNext->setShortcut(QKeySequence(Qt::Key_F4));
        ShortcutsDialog dialog(*window->menuBar());
        // Commands sit below their menu's item, so without the recursive flag only the menu names
        // would be searched. The match is exact and on column 0, where the mnemonic's ampersand is
        // gone: "Find Ne&xt" is found as "Find Next".
        QList<QTreeWidgetItem *> found =
            dialog.table()->findItems(QStringLiteral("Find Next"), Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->text(1), native("F4"));
    }

    // Items whose title follows the state are listed by their command, not by "Undo Typing" or
    // "Pause Timer".
    void rowsNameTheCommandWhateverTheState()
    {
        const auto window = makeWindow();
        // A running timer and an undoable edit put both state-dependent titles into their changed
        // form before the rows are read.
        window->document().session().timer().start();
        window->document().session().editor().appendText(u"typed");
        const QList<ShortcutsDialog::Row> rows = ShortcutsDialog::rows(*window->menuBar());
        // Only the first key is kept, since a command may have further ones. For a command without
        // keys, splitting the empty text still yields one empty string, so first() has an element
        // to return, as for "Follow Recording = ".
        QStringList named;
        for (const ShortcutsDialog::Row &row : rows)
            if (row.command.startsWith(u"Undo") || row.command.startsWith(u"Redo") ||
                row.command.contains(u"Timer") || row.command.contains(u"Recording"))
                named << row.command + " = " + row.keys.split(", ").first();
        // The comparison is exact and in menu order, so a new command whose name meets the
        // conditions above has to be added here too.
        QCOMPARE(named,
                 (QStringList{"Undo = " + native("Ctrl+Z"), "Redo = " + native("Ctrl+Shift+Z"),
                              "Start, Pause or Resume Timer = " + native("Ctrl+Shift+P"),
                              "Reset Timer = " + native("Ctrl+Shift+R"),
                              "Start or Stop Recording = " + native("Ctrl+Alt+R"),
                              "Pause or Resume Recording = " + native("Ctrl+Alt+P"),
                              "Follow Recording = "}));
    }

    // The extra keys of old keyboards work but are not listed.
    void platformOnlyKeysAreLeftOut()
    {
        const auto window = makeWindow();
        QAction *copy = nullptr;
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == QStringLiteral("&Copy"))
                    copy = action;
        QVERIFY(copy);
        // Four keys go in and two must come out: F16 and F20 are dropped while Ctrl+C and
        // Ctrl+Insert keep their order.
        copy->setShortcuts({QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Insert"),
                            QKeySequence(Qt::Key_F16), QKeySequence(Qt::Key_F20)});
        const QList<ShortcutsDialog::Row> rows = ShortcutsDialog::rows(*window->menuBar());
        QVERIFY(rows.contains((ShortcutsDialog::Row{
            "Edit", "Copy", native("Ctrl+C") + ", " + native("Ctrl+Insert")})));
    }

    // The filter is matched against the command and the key text alike, ignoring case. The last
    // row expects an empty list, where every menu has to be hidden.
    void filterKeepsMatchingRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a command, any case") << "REPLACE" << QStringList{"Edit/Replace…"};
        QTest::newRow("a key") << native("Ctrl+Alt+R")
                               << QStringList{"Timer/Start or Stop Recording"};
        QTest::newRow("nothing") << "no such command" << QStringList{};
    }
    void filterKeepsMatchingRows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        const auto window = makeWindow();
        ShortcutsDialog dialog(*window->menuBar());
        // The rows are read straight after this without running the event loop, so the filter has
        // to act as the text changes.
        dialog.filterField()->setText(filter);
        QStringList visible;
        QTreeWidget *table = dialog.table();
        for (int g = 0; g < table->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = table->topLevelItem(g);
            int rowsShown = 0;
            // isHidden() reports the item's own flag and not that of its parent, so the commands
            // and their menu are checked separately.
            for (int c = 0; c < group->childCount(); ++c)
                if (!group->child(c)->isHidden()) {
                    visible << group->text(0) + "/" + group->child(c)->text(0);
                    ++rowsShown;
                }
            // A menu without a matching row is hidden with its rows.
            QCOMPARE(group->isHidden(), rowsShown == 0);
        }
        QCOMPARE(visible, shown);
        dialog.filterField()->clear();
        // Clearing the filter has to bring the hidden rows back; the first command of the first
        // menu stands for them.
        QVERIFY(!table->topLevelItem(0)->child(0)->isHidden());
    }

    // At a large font and in a narrow dialog every text stays whole: the columns keep their
    // texts' widths and the list scrolls; at its own size the dialog shows both columns whole.
    void nothingIsCutShort_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("20 pt") << 20;
    }
    void nothingIsCutShort()
    {
        QFETCH(int, pointSize);
        const auto window = makeWindow();
        ShortcutsDialog dialog(*window->menuBar());
        QFont font = dialog.font();
        font.setPointSize(pointSize);
        dialog.setFont(font);
        // The size hint is asked for after the font is set, so that it reflects the larger text.
        dialog.resize(dialog.sizeHint());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget *table = dialog.table();
        // Only a screen too narrow for the list makes it scroll at its own size.
        if (dialog.width() < dialog.screen()->availableGeometry().width())
            QVERIFY(!table->horizontalScrollBar()->isVisible());
        // Both widths are fixed before the loop starts: the dialog's own, then a narrow 160
        // pixels. The columns must be wide enough at each.
        for (int width : {dialog.width(), 160}) {
            dialog.resize(width, dialog.height());
            // Lets pending resize and layout events run, so the section sizes read below belong to
            // the new width.
            QApplication::processEvents();
            const QFontMetrics metrics(table->font());
            for (int g = 0; g < table->topLevelItemCount(); ++g) {
                const QTreeWidgetItem *group = table->topLevelItem(g);
                for (int c = 0; c < group->childCount(); ++c)
                    for (int column : {0, 1}) {
                        const QString text = group->child(c)->text(column);
                        // On failure the message gives the requested width, the text and the
                        // column's size, enough to tell which of the many cells was too narrow.
                        QVERIFY2(metrics.horizontalAdvance(text) <=
                                     table->header()->sectionSize(column),
                                 qPrintable(QStringLiteral("%1 wide: \"%2\" in %3 pixels")
                                                .arg(width)
                                                .arg(text)
                                                .arg(table->header()->sectionSize(column))));
                    }
            }
        }
    }

    void noKeyServesTwoCommands()
    {
        const auto window = makeWindow();
        // Maps each key to the title of the first action that has it, so a clash can name both
        // commands.
        QHash<QKeySequence, QString> owners;
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                for (const QKeySequence &key : action->shortcuts()) {
                    // The lookup comes before the insert, as insert() would replace the earlier
                    // owner. Whole sequences are compared, and alternative keys count as much as
                    // the first one.
                    QVERIFY2(!owners.contains(key),
                             qPrintable(key.toString() + " is on " + owners.value(key) + " and " +
                                        action->text()));
                    owners.insert(key, action->text());
                }
        // Without a lower bound the test would also pass if the walk found no shortcuts at all.
        QVERIFY(owners.size() > 20);
    }

    void aboutNamesVersionAndRecoveryFolder()
    {
        // text() takes the folder as an argument, so the wording is checked without opening a
        // dialog or depending on the machine's real recovery folder.
        const QString text =
            AboutDialog::text(QStringLiteral("/home/ana/.local/state/tavrinol/recovery"));
        // The expected version comes from the build's own macro, so a new release does not require
        // an edit here.
        QVERIFY(text.contains(QStringLiteral("Tavrinol ") + QStringLiteral(TAVRINOL_VERSION)));
        QVERIFY(text.contains(QStringLiteral("/home/ana/.local/state/tavrinol/recovery")));
        QVERIFY(text.contains(QStringLiteral("docs/file-format.md")));
    }
};

TAVRINOL_TEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
