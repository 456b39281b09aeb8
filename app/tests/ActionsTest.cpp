// Tests of actions and decisions in the window: the three keys on the focused text (each one undo
// step that keeps every stamp), View → Actions and Decisions and its list, and keys that collide
// with nothing. Run on xcb too (app/CMakeLists.txt), where the desktops' keyboard scheme applies.
#include "ActionsPanel.h"
#include "AppTesting.h"
#include "NoteWindow.h"

#include "tavrinol/editor/StampGutterView.h"

#include <QAction>
#include <QClipboard>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUndoStack>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using Line = NoteSnapshot::Line;

namespace {

QString withoutMnemonic(QString title)
{
    return title.remove(QRegularExpression(QStringLiteral("&(?=.)")));
}

QAction *actionTitled(const NoteWindow &window, const QString &title)
{
    for (const QAction *menu : window.menuBar()->actions())
        for (QAction *action : menu->menu()->actions())
            if (withoutMnemonic(action->text()) == title)
                return action;
    return nullptr;
}

LineStamp countdown(double remaining)
{
    return LineStamp(remaining, std::nullopt, StampMode::countdown);
}

} // namespace

class ActionsTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    std::unique_ptr<NoteWindow> window_;

    NoteEditorController &editor() const { return window_->document().session().editor(); }

    QStringList texts() const
    {
        QStringList out;
        for (const Line &line : editor().lines())
            out << QString::fromStdU16String(line.text);
        return out;
    }

    // Selects from the start of line \a first to the end of line \a last (the caret's line
    // alone when they are equal and \a select is false).
    void select(std::int64_t first, std::int64_t last, bool select = true)
    {
        TimedTextView *view = editor().textView();
        QTextCursor cursor(view->document());
        cursor.setPosition(editor().firstBlockOfLine(first).position() + (select ? 0 : 2));
        if (select)
            cursor.setPosition(editor().firstBlockOfLine(last).position() +
                                   editor().firstBlockOfLine(last).length() - 1,
                               QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }

private slots:
    void init()
    {
        window_ = time_.newWindow();
        editor().load({Line(u"Agenda", countdown(3590)), Line(u"call Ann", countdown(3500)),
                       Line(u"ship it", countdown(3400)), Line(u"", std::nullopt),
                       Line(u"notes", countdown(3300))});
        // New text would be stamped now: the marks must still keep the stamps the lines have.
        window_->document().session().timer().start();
        time_.advance(100);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        editor().textView()->setFocus();
    }
    void cleanup() { window_.reset(); }

    // Each key on the focused text: the marks change, every stamp stays, one undo step that
    // puts the text back.
    void keysMarkLines_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("sign"); // what the gutter says of line first afterwards
        const QStringList plain{"Agenda", "call Ann", "ship it", "", "notes"};
        QTest::newRow("action") << QKeySequence("Ctrl+Shift+I") << 1 << 1 << plain
                                << QStringList{"Agenda", "- [ ] call Ann", "ship it", "", "notes"}
                                << "line 2, open action, 00:58:20 left";
        QTest::newRow("action back")
            << QKeySequence("Ctrl+Shift+I") << 1 << 1
            << QStringList{"Agenda", "- [x] call Ann", "ship it", "", "notes"} << plain
            << "line 2, 00:58:20 left";
        QTest::newRow("actions over a selection, the blank line left")
            << QKeySequence("Ctrl+Shift+I") << 1 << 4 << plain
            << QStringList{"Agenda", "- [ ] call Ann", "- [ ] ship it", "", "- [ ] notes"}
            << "line 2, open action, 00:58:20 left";
        QTest::newRow("decision") << QKeySequence("Ctrl+Shift+K") << 2 << 2
                                  << QStringList{"Agenda", "call Ann", "- [ ] ship it", "", "notes"}
                                  << QStringList{"Agenda", "call Ann", "**Decision:** ship it", "",
                                                 "notes"}
                                  << "line 3, decision, 00:56:40 left";
        QTest::newRow("done") << QKeySequence("Ctrl+Shift+X") << 0 << 2
                              << QStringList{"Agenda", "- [ ] call Ann", "- [x] ship it", "",
                                             "notes"}
                              << QStringList{"Agenda", "- [x] call Ann", "- [x] ship it", "",
                                             "notes"}
                              << "line 1, 00:59:50 left";
    }

    void keysMarkLines()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, sign);
        std::vector<Line> lines = editor().lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].text = before[static_cast<qsizetype>(i)].toStdU16String();
        editor().load(lines);
        const auto stamps = editor().stamps();
        select(first, last, first != last);
        const QStringList spokenBefore = editor().gutter()->spokenStamps();
        QUndoStack *undo = window_->undoStack();
        const int steps = undo->count();

        QTest::keySequence(QApplication::focusWidget(), keys);
        QCOMPARE(texts(), after);
        QCOMPARE(editor().stamps(), stamps);
        QCOMPARE(undo->count(), steps + 1);
        QCOMPARE(editor().gutter()->spokenStamps().value(first), sign);
        undo->undo();
        QCOMPARE(texts(), before);
        QCOMPARE(editor().stamps(), stamps);
        QCOMPARE(editor().gutter()->spokenStamps(), spokenBefore);
    }

    void toggleDoneWithoutActionChangesNothing()
    {
        select(0, 0, false);
        const int steps = window_->undoStack()->count();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+X"));
        QCOMPARE(texts(), (QStringList{"Agenda", "call Ann", "ship it", "", "notes"}));
        QCOMPARE(window_->undoStack()->count(), steps);
    }

    // View → Actions and Decisions lists open actions, then done ones, then decisions, with
    // their stamps; a click goes to the line; the list follows the note; Copy List gives Markdown,
    // as Copy with Timestamps does while the list has the focus.
    void panelListsTheItems()
    {
        QAction *show = actionTitled(*window_, QStringLiteral("Actions and Decisions"));
        QVERIFY(show);
        auto *panel = window_->findChild<ActionsPanel *>();
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());
        select(1, 1, false);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+I"));
        select(2, 2, false);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+K"));
        show->trigger();
        QVERIFY(panel->isVisible());
        QTreeWidget *list = panel->list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Actions"));
        QTreeWidgetItem *action = list->topLevelItem(0)->child(0);
        QCOMPARE(action->text(0), QStringLiteral("call Ann"));
        QCOMPARE(action->text(1), QStringLiteral("00:58:20"));
        QCOMPARE(action->checkState(0), Qt::Unchecked);
        QTreeWidgetItem *decision = list->topLevelItem(1)->child(0);
        QCOMPARE(decision->text(0), QStringLiteral("ship it"));

        emit list->itemClicked(decision, 0);
        QCOMPARE(editor().caretLine(), 2);

        // Marked later, listed a moment later; the open one comes first.
        select(4, 4, false);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+I"));
        select(1, 1, false);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+X"));
        QTRY_COMPARE(list->topLevelItem(0)->childCount(), 2);
        QCOMPARE(list->topLevelItem(0)->child(0)->text(0), QStringLiteral("notes"));
        QCOMPARE(list->topLevelItem(0)->child(1)->checkState(0), Qt::Checked);

        const QString markdown =
            QStringLiteral("## Actions\n\n- [ ] notes (00:55:00)\n- [x] call Ann (00:58:20)\n"
                           "\n## Decisions\n\n- ship it (00:56:40)\n");
        panel->copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), markdown);

        // Copy with Timestamps gives the list while the list has the focus, else the note.
        QApplication::clipboard()->clear();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+C"));
        QCOMPARE(QApplication::clipboard()->text(), markdown);
        editor().textView()->setFocus();
        QTRY_VERIFY(editor().textView()->hasFocus());
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+Shift+C"));
        QVERIFY2(
            QApplication::clipboard()->text().startsWith(QStringLiteral("[00:59:50] Agenda\n")),
            qPrintable(QApplication::clipboard()->text()));
    }

    // Every key of the menus is distinct, and the new ones are none the platform binds to the
    // text (such as Ctrl+Shift+A, Deselect on the Linux desktops).
    void shortcutsCollideWithNothing()
    {
        QHash<QKeySequence, QString> owners;
        for (const QAction *menu : window_->menuBar()->actions())
            for (const QAction *action : menu->menu()->actions())
                for (const QKeySequence &key : action->shortcuts()) {
                    QVERIFY2(!owners.contains(key),
                             qPrintable(key.toString() + QStringLiteral(": ") + owners.value(key) +
                                        QStringLiteral(" and ") + action->text()));
                    owners.insert(key, action->text());
                }
        const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
        for (const char *title :
             {"Mark as Action", "Mark as Decision", "Toggle Done", "Find in Notes…"}) {
            const QAction *action = actionTitled(*window_, QString::fromUtf8(title));
            QVERIFY2(action && !action->shortcut().isEmpty(), title);
            for (int i = 0; i < standard.keyCount(); ++i)
                QVERIFY2(!QKeySequence::keyBindings(
                              static_cast<QKeySequence::StandardKey>(standard.value(i)))
                              .contains(action->shortcut()),
                         standard.key(i));
        }
    }
};

TAVRINOL_TEST_MAIN(ActionsTest)
#include "ActionsTest.moc"
