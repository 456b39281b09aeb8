// Tests that a note keeps every character and stamp through a window: opened, edited, saved and
// reopened; the same as --normalize prints; and through drags and drops on the window.
#include "AppTesting.h"
#include "DocumentManager.h"
#include "HeadlessCommands.h"
#include "NoteWindow.h"

#include "tavrinol/editor/NoteClipboard.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

using namespace tavrinol;
using tavrinol::testing::editorOf;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;

namespace {

// The header ends with an empty line that is not part of the note, so what is appended to it
// begins the first line of text.
const QByteArray header = "---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n";

// Sends a drag's entry and, when the window takes it, the drop; returns whether it took it.
bool drop(NoteWindow *window, const QMimeData &data)
{
    const QPoint inside(10, 10);
    // Copy and move are both offered with no modifier key held, so the choice is left to the
    // window. sendEvent() delivers at once, so the event already holds the answer when the call
    // returns.
    QDragEnterEvent enter(inside, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    // The source of a move would delete what it dragged.
    if (enter.dropAction() != Qt::CopyAction)
        return false;
    // The drop is a new event whose answer is judged again: having accepted the entry does not
    // help if the drop itself is refused or ends as a move.
    QDropEvent event(inside, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() with a
// new manager and an empty folder. Members are destroyed in reverse order, so manager_, declared
// last, goes before the prompts and the environment it was given.
class TextFidelityTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    ManualEnvironment time_;
    ScriptedPrompts prompts_;
    std::unique_ptr<DocumentManager> manager_;

    QString path(const char *name) const { return folder_.filePath(QString::fromUtf8(name)); }

private slots:
    // time_ carries over from test to test, unlike the prompts and the manager: nothing here sets
    // its beep count back to zero.
    void init()
    {
        QVERIFY(folder_.isValid());
        prompts_ = ScriptedPrompts();
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
    }
    // The manager goes before the files do. removeRecursively() deletes the folder itself as well,
    // and folder_ creates it only once, at construction, so it is made again here for the next
    // test to write into.
    void cleanup()
    {
        manager_.reset();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void normalizePrintsWhatAWindowSaves_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("lone carriage return") << header + "[00:00:05.000] a\rb\n[00:00:06.000] c\n";
        QTest::newRow("carriage return at a line's end") << header + "[00:00:05.000] a\r\r\nb\n";
        // The literal is split after "\xa9" because the "f" is a hex digit and would be read as
        // part of the escape. U+2029 is also what QTextDocument takes as the border between two
        // blocks, so inserting it unchanged would show more blocks than the note has lines.
        QTest::newRow("paragraph separator") << header + "[00:00:05.000] e\xe2\x80\xa9"
                                                         "f\n[00:00:06.000] x\n[00:00:07.000] y\n";
        // QTextDocument uses U+FDD0 and U+FDD1 internally to mark where a frame begins and ends,
        // so they cannot stand in a block as ordinary text.
        QTest::newRow("frame marks") << header + "[00:00:05.000] \xef\xb7\x90x\xef\xb7\x91\n";
        QTest::newRow("CR LF lines")
            << QByteArray(header).replace("\n", "\r\n") + "[00:00:05.000] a\r\n  b\r\n";
        QTest::newRow("no header, classic Mac lines") << QByteArray("one\rtwo\r\rthree");
        QTest::newRow("soft break, no-break space, tab")
            << header + "[00:00:05.000] a\xc2\xa0\tb\n                c\n";
    }
    void normalizePrintsWhatAWindowSaves()
    {
        QFETCH(QByteArray, file);
        writeFile(path("note.md"), file);
        // This has to run before save() writes over the same file; afterwards it would read text
        // that the window had already normalized. Its output serves as the expected result, so no
        // row spells out the bytes.
        const HeadlessCommands::Output printed = HeadlessCommands::normalize(path("note.md"));
        QCOMPARE(printed.exitStatus, 0);
        NoteWindow *window = manager_->openFile(path("note.md"));
        QVERIFY(window);
        QVERIFY(manager_->save(window));
        QCOMPARE(readFile(path("note.md")), printed.standardOutput);
        // The document shows one block per line of the note.
        NoteEditorController &editor = editorOf(window);
        QCOMPARE(editor.document()->blockCount(), static_cast<int>(editor.lines().size()));
    }

    // The last check compares the reopened note with the lines of the first opening, so whatever
    // is replaced on reading must stay the same through a save and a second reading.
    void everyCharacterAndStampSurvives()
    {
        // Soft break, paragraph separator, no-break space, frame marks, CR, CR LF, tabs, a
        // character outside the BMP and a combining mark.
        const QByteArray body = "[00:00:05.000] soft\xe2\x80\xa8"
                                "break and para\xe2\x80\xa9graph\n"
                                "[00:00:06.000] no\xc2\xa0"
                                "break\tand\ttabs\n"
                                "[00:00:07.000] frame \xef\xb7\x90marks\xef\xb7\x91\n"
                                "[00:00:08.000] return\rhere\r\n"
                                "[00:00:09.000] grin \xf0\x9f\x98\x80 cafe\xcc\x81\n"
                                "[00:00:10.000] neighbour\n";
        writeFile(path("all.md"), header + body);
        NoteWindow *window = manager_->openFile(path("all.md"));
        QVERIFY(window);
        NoteEditorController &editor = editorOf(window);
        const std::vector<NoteSnapshot::Line> opened = editor.lines();
        // Some characters are replaced on reading: U+2029 becomes the soft break U+2028, each
        // frame mark becomes U+FFFD, and the CR in "return\rhere" ends a line. Six stamped lines
        // in the file thus give seven here.
        const std::vector<std::u16string> texts{u"soft\u2028break and para\u2028graph",
                                                u"no\u00a0break\tand\ttabs",
                                                u"frame \ufffdmarks\ufffd",
                                                u"return",
                                                u"here",
                                                u"grin \U0001F600 cafe\u0301",
                                                u"neighbour"};
        // Seconds remaining, one for each entry of texts. 8 stands twice because "here", split off
        // by the CR, has no stamp of its own in the file and takes that of "return".
        const std::vector<double> stamps{5, 6, 7, 8, 8, 9, 10};
        QCOMPARE(opened.size(), texts.size());
        for (std::size_t i = 0; i < opened.size(); ++i) {
            QCOMPARE(opened[i].text, texts[i]);
            QVERIFY(opened[i].stamp);
            QCOMPARE(opened[i].stamp->remaining, stamps[i]);
        }
        // What the user sees is what is saved.
        QCOMPARE(editor.document()->blockCount(), static_cast<int>(texts.size()));
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.text().toStdU16String(),
                     texts[static_cast<std::size_t>(block.blockNumber())]);

        QTextCursor cursor(editor.document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor.textView()->setTextCursor(cursor);
        QTest::keyClicks(editor.textView(), QStringLiteral("!"));
        QVERIFY(manager_->save(window));
        QVERIFY(window->close());
        QTRY_VERIFY(manager_->windows().isEmpty());

        NoteWindow *reopened = manager_->openFile(path("all.md"));
        QVERIFY(reopened);
        std::vector<NoteSnapshot::Line> expected = opened;
        expected.back().text += u"!";
        QCOMPARE(editorOf(reopened).lines(), expected);
    }

    void dragOutOfTheOwnTextChangesNothing()
    {
        NoteWindow *window = manager_->newDocument();
        NoteEditorController &editor = editorOf(window);
        editor.appendText(u"keep these words");
        const std::vector<NoteSnapshot::Line> before = editor.lines();
        QTextCursor cursor(editor.document());
        // Positions 5 to 10 of "keep these words" select "these".
        cursor.setPosition(5);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        editor.textView()->setTextCursor(cursor);
        // The text view makes a drag's data as it makes the clipboard's.
        editor.textView()->copy();
        const QMimeData *dragged = QApplication::clipboard()->mimeData();
        QVERIFY(editor.textView()->isOwnData(dragged));
        QVERIFY(!drop(window, *dragged));
        // A refused drag must not change the text later either, so pending events run before the
        // lines are compared.
        QCoreApplication::processEvents();
        QCOMPARE(editor.lines(), before);

        // Text from another note is added, as a copy, with its soft break.
        const std::unique_ptr<QMimeData> other(
            NoteClipboard::mimeData({u"these\u2028words", {std::nullopt}}));
        QVERIFY(drop(window, *other));
        // Two lines, not three: the soft break in the dropped text does not split it. The check
        // retries, so the text may be added after the drop event has returned.
        QTRY_COMPARE(editor.lines().size(), size_t(2));
        QCOMPARE(editor.lines().back().text, u"these\u2028words");
        QCOMPARE(editor.lines().front().text, u"keep these words");
    }

    void keysMoveALineWithItsStamp()
    {
        // Ctrl+X, then Ctrl+Shift+V (Edit > Paste with Stamps) elsewhere, then undo both.
        writeFile(path("move.md"), header + "[00:00:01.000] abc\n[00:00:02.000] def\n"
                                            "[00:00:03.000] ghi\n");
        NoteWindow *window = manager_->openFile(path("move.md"));
        QVERIFY(window);
        NoteEditorController &editor = editorOf(window);
        const std::vector<NoteSnapshot::Line> opened = editor.lines();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        TimedTextView *view = editor.textView();
        view->setFocus();
        QCOMPARE(QApplication::focusWidget(), view);
        QTextCursor cursor(editor.document());
        // In "abc\ndef\nghi" position 4 is before "d" and 8 before "g", so the selection is "def"
        // with its line end. Cutting it removes the whole line instead of leaving an empty one.
        cursor.setPosition(4);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        // Without KeepAnchor this leaves a plain cursor before "abc", so the paste puts "def"
        // above it, still with its stamp of 2. The first undo below takes back the paste, the
        // second the cut.
        cursor.setPosition(0);
        view->setTextCursor(cursor);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.lines(),
                 (std::vector<NoteSnapshot::Line>{opened[1], opened[0], opened[2]}));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.lines(), opened);
    }

    void droppedLinkAddsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("appended");
        // A link without a title is added as its readable address: QUrl encodes the space as
        // "%20", but the note shows a space.
        QTest::newRow("link alone") << QString() << "https://example.org/a b";
        QTest::newRow("link with its title") << "Example page"
                                             << "Example page";
    }
    void droppedLinkAddsItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, appended);
        NoteWindow *window = manager_->newDocument();
        NoteEditorController &editor = editorOf(window);
        editor.appendText(u"links");
        QMimeData link;
        link.setUrls({QUrl(QStringLiteral("https://example.org/a b"))});
        if (!text.isEmpty())
            link.setText(text);
        QVERIFY(drop(window, link));
        QTRY_COMPARE(editor.lines().size(), size_t(2));
        QCOMPARE(QString::fromStdU16String(editor.lines().back().text), appended);
        QCOMPARE(*time_.beeps, 0);
    }
};

TAVRINOL_TEST_MAIN(TextFidelityTest)
#include "TextFidelityTest.moc"
