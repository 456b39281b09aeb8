// Tests of TimedTextView: which keys insert the soft line break, file-only drops, paste, undo keys.
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

using namespace tavrinol;

namespace {

// The text \a view holds after one key press on "ab" with the caret between a and b.
QString textAfterKey(QPlainTextEdit &view, int key, Qt::KeyboardModifiers modifiers)
{
    // Setting the text drops whatever an earlier call left, so one view can be used for several
    // keys.
    view.setPlainText(QStringLiteral("ab"));
    // textCursor() returns a copy, so the move to position 1 takes effect only once setTextCursor
    // hands it back.
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(1);
    view.setTextCursor(cursor);
    QTest::keyClick(&view, Qt::Key(key), modifiers);
    // The raw text keeps U+2029 (new paragraph) and U+2028 (soft break) apart; toPlainText() would
    // turn both into a line feed.
    return view.document()->toRawText();
}

// Counts undo and redo calls.
class CountingCommand final : public QUndoCommand {
public:
    // The counters are held by reference, so the test can still read them after the undo stack has
    // taken ownership of the command.
    CountingCommand(int &undos, int &redos) : m_undos(undos), m_redos(redos) {}
    void undo() override { ++m_undos; }
    void redo() override { ++m_redos; }

private:
    int &m_undos;
    int &m_redos;
};

// The URLs keep the order of the paths. The caller owns the result and has to delete it, since the
// drag and drop events only point to it.
QMimeData *fileUrls(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Sends a drag-enter and, when it was accepted, a drop of \a data; returns whether the drop was
// accepted.
bool drop(TimedTextView &view, QMimeData *data)
{
    const QPoint point(10, 10);
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    // Drag and drop events go to the viewport, the child widget that covers the text area and
    // passes them on to the view.
    QApplication::sendEvent(view.viewport(), &enter);
    // As in a real drag, a refused entry is followed by no drop, so false can come from either
    // step.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropEvent(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &dropEvent);
    return dropEvent.isAccepted();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the one
// it is named after. Each test builds its own view, so no text or callback carries over.
class TimedTextViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void returnKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("caught");
        // The cast is needed because a cell must have exactly its column's type, and a lone
        // Qt::ControlModifier is a plain enum value. Two modifiers joined with | already have the
        // flags type.
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        // The keypad's Enter is another key code and brings KeypadModifier along, which must not
        // keep the shortcut from matching.
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Ctrl+Shift+Return")
            << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Alt+Return")
            << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Ctrl+Meta+Return")
            << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::MetaModifier) << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Shift+Return (Qt's own)")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }

    void returnKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, caught);
        TimedTextView view;
        // A plain Qt view serves as the reference, so the rows that are not caught need no
        // expected text of their own.
        QPlainTextEdit bare;
        const QString text = textAfterKey(view, key, modifiers);
        if (caught)
            QCOMPARE(text, QStringLiteral("a\u2028b"));
        else // passed on: exactly what Qt's own view does with the key
            QCOMPARE(text, textAfterKey(bare, key, modifiers));
    }

    // The Linefeed key (text "\n", no Qt key), which xdotool and dictation tools send for a line
    // feed, parts the line as Return does; Qt's own view drops it, running the lines together.
    void linefeedKeyPartsTheLine()
    {
        TimedTextView view;
        view.setPlainText(QStringLiteral("nualpha"));
        QTextCursor cursor(view.document());
        cursor.setPosition(2);
        view.setTextCursor(cursor);
        // Built by hand, since the event must pair an unknown key code with the text "\n".
        QKeyEvent linefeed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\n"));
        QApplication::sendEvent(&view, &linefeed);
        QVERIFY(linefeed.isAccepted());
        QCOMPARE(view.document()->toRawText(), QStringLiteral("nu\u2029alpha"));
    }

    void ctrlReturnReplacesTheSelection()
    {
        TimedTextView view;
        view.setPlainText(QStringLiteral("abcd"));
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(1);
        // KeepAnchor leaves the anchor at 1 while the caret goes to 3, which selects "bc"; the
        // break then takes its place.
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(view.document()->toRawText(), QStringLiteral("a\u2028d"));
    }

    void readOnlyViewConsumesCtrlReturn()
    {
        TimedTextView view;
        view.setPlainText(QStringLiteral("ab"));
        view.setReadOnly(true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        // A key event starts out accepted. Clearing that first means the check below passes only
        // if the view accepts the key itself.
        press.ignore();
        QApplication::sendEvent(&view, &press);
        QCOMPARE(press.isAccepted(), true);
        QCOMPARE(view.document()->toRawText(), QStringLiteral("ab"));
    }

    void dropsHandTheFirstFileToTheCallback()
    {
        TimedTextView view;
        QList<QUrl> received;
        view.onFileDrop = [&received](const QUrl &url) { received << url; };
        std::unique_ptr<QMimeData> files(
            fileUrls({"/tmp/one.md", "/tmp/two.md", "/tmp/three.txt"}));
        QCOMPARE(drop(view, files.get()), true);
        // Comparing the whole list shows both that the first file was chosen and that the callback
        // ran just once for three files.
        QCOMPARE(received, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/one.md"))});
        QCOMPARE(view.document()->toRawText(), QString());
    }

    void dropsWithoutFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain text") << "text";
        // This one does carry a URL, so having URLs is not enough: they must name local files.
        QTest::newRow("web address") << "web";
    }

    void dropsWithoutFilesAreRefused()
    {
        QFETCH(QString, kind);
        TimedTextView view;
        int calls = 0;
        view.onFileDrop = [&calls](const QUrl &) { ++calls; };
        auto data = std::make_unique<QMimeData>();
        if (kind == QLatin1String("text"))
            data->setText(QStringLiteral("dragged"));
        else
            data->setUrls({QUrl(QStringLiteral("https://example.org/a.md"))});
        QCOMPARE(drop(view, data.get()), false);
        QCOMPARE(calls, 0);
        QCOMPARE(view.document()->toRawText(), QString());
    }

    void dropWithoutCallbackSucceeds()
    {
        TimedTextView view;
        std::unique_ptr<QMimeData> files(fileUrls({"/tmp/one.md"}));
        QCOMPARE(drop(view, files.get()), true);
    }

    void pasteInsertsPlainText()
    {
        TimedTextView view;
        auto *data = new QMimeData;
        data->setText(QStringLiteral("one\ntwo\u2028three"));
        // The HTML differs from the plain text, so the result shows which of the two was pasted.
        data->setHtml(QStringLiteral("<b>bold</b>"));
        // The clipboard takes ownership of the data, so the test must not delete it.
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        // The line feed became a paragraph break, while the soft break came through unchanged.
        QCOMPARE(view.document()->toRawText(), QStringLiteral("one\u2029two\u2028three"));
    }

    void undoKeysAndMenuGoToTheProvidedStack()
    {
        TimedTextView view;
        QUndoStack stack;
        int undos = 0;
        int redos = 0;
        // Pushing a command calls its redo() at once, so redos is already 1 before any key is
        // pressed.
        stack.push(new CountingCommand(undos, redos));
        view.undoStackProvider = [&stack] { return &stack; };
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undos, 1);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // The stack holds a single command, so it has to be undone again before Ctrl+Y has
        // anything to redo.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(undos, 2);
        QCOMPARE(redos, 3); // the push, then two redos

        // The context menu's Undo entry acts on the same stack.
        view.show();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &menuEvent);
        // The view hands out no pointer to its menu, so the test looks for a visible QMenu among
        // the top-level widgets.
        QMenu *menu = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<QMenu *>(widget);
                candidate && candidate->isVisible())
                menu = candidate;
        QVERIFY(menu);
        // Looked up by object name, which, unlike the entry's label, does not change with the
        // language.
        QAction *undo = menu->findChild<QAction *>(QStringLiteral("edit-undo"));
        QVERIFY(undo);
        // The last key redid the command, so there is something to undo, and triggering the entry
        // takes undos from 2 to 3.
        QCOMPARE(undo->isEnabled(), true);
        undo->trigger();
        QCOMPARE(undos, 3);
        menu->close();
    }
};

// Supplies main() with the application object that widgets and the clipboard need.
QTEST_MAIN(TimedTextViewTest)
#include "TimedTextViewTest.moc"
