// Tests of the Help menu: the shortcut list follows the menus' own actions and no key serves two
// commands; About names the version and the recovery folder.
#include "AboutDialog.h"
#include "AppTesting.h"
#include "ShortcutsDialog.h"

#include <QAction>
#include <QMenuBar>
#include <QTreeWidget>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

// Checks the menu bar's actions against what ShortcutsDialog reports about them, and the About
// text against a sample folder path. The menu tests each build their own window through
// makeWindow(), so a shortcut changed in one cannot leak into another. Expected keys go through
// native(), because the dialog shows them in the platform's own notation.
Q_DECLARE_METATYPE(tavrinol::ShortcutsDialog::Row)

class HelpMenuTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    std::unique_ptr<NoteWindow> makeWindow() { return time_.newWindow(); }

    static QString native(const char *keys)
    {
        return QKeySequence(QString::fromUtf8(keys)).toString(QKeySequence::NativeText);
    }

private slots:
    void listsCommandsWithTheirKeys_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("keys");
        QTest::newRow("save") << "File"
                              << "Save" << native("Ctrl+S");
        // An empty keys column means the command must still be listed although it has no shortcut.
        QTest::newRow("open recent") << "File"
                                     << "Open Recent" << QString();
        QTest::newRow("copy stamped") << "Edit"
                                      << "Copy with Timestamps" << native("Ctrl+Shift+C");
        QTest::newRow("find") << "Edit"
                              << "Find…" << native("Ctrl+F");
        QTest::newRow("go to time") << "Edit"
                                    << "Go to Time…" << native("Ctrl+Shift+L");
        // Zoom In has two shortcuts: the row joins them with a comma and a space, in this order.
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
        // The inner parentheses keep the commas between the braces from splitting the macro's
        // argument. All three fields must match, but other rows and their order are not checked.
        QVERIFY(rows.contains((ShortcutsDialog::Row{menu, command, keys})));
    }

    // The list is read from the actions each time, so it cannot go stale.
    void followsTheActions()
    {
        const auto window = makeWindow();
        QAction *findNext = nullptr;
        // Only the direct entries of each top-level menu are searched, and the raw text is
        // compared, so the mnemonic's ampersand must be in the right place.
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == QStringLiteral("Find Ne&xt"))
                    findNext = action;
        QVERIFY(findNext);
        // The key must change before the dialog is built, since nothing refreshes the dialog
        // afterwards.
        findNext->setShortcut(QKeySequence(Qt::Key_F4));
        ShortcutsDialog dialog(*window->menuBar());
        // The recursive flag reaches rows nested under a parent item; the title is expected
        // without its ampersand.
        QList<QTreeWidgetItem *> found =
            dialog.table()->findItems(QStringLiteral("Find Next"), Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->text(1), native("F4"));
    }

    // Maps each key to the action that first claimed it, counting alternative shortcuts too, so a
    // second claim fails and names both commands.
    void noKeyServesTwoCommands()
    {
        const auto window = makeWindow();
        QHash<QKeySequence, QString> owners;
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                for (const QKeySequence &key : action->shortcuts()) {
                    QVERIFY2(!owners.contains(key),
                             qPrintable(key.toString() + " is on " + owners.value(key) + " and " +
                                        action->text()));
                    owners.insert(key, action->text());
                }
        // Without a minimum count, menus that lost their shortcuts would pass the loop above
        // unnoticed.
        QVERIFY(owners.size() > 20);
    }

    void aboutNamesVersionAndRecoveryFolder()
    {
        const QString text =
            AboutDialog::text(QStringLiteral("/home/ana/.local/state/tavrinol/recovery"));
        // Matching the name and version as one string keeps a version number elsewhere in the text
        // from passing.
        QVERIFY(text.contains(QStringLiteral("Tavrinol ") + QStringLiteral(TAVRINOL_VERSION)));
        QVERIFY(text.contains(QStringLiteral("/home/ana/.local/state/tavrinol/recovery")));
        QVERIFY(text.contains(QStringLiteral("docs/file-format.md")));
    }
};

TAVRINOL_TEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
