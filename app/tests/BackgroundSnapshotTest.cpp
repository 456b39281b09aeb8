// Tests of what other threads read of an open note: the opened lines handed on to the mirror, a
// header that follows every change at once, lines that catch up when asked, and recovery copies
// that hold the very latest text.
#include "AppTesting.h"
#include "DocumentManager.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <thread>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::noteBytes;
using tavrinol::testing::pausedNote;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::snapshotFromWorker;

class BackgroundSnapshotTest : public QObject {
    Q_OBJECT

private slots:
    // Once the session holds the note, other threads read the opened note from the mirror.
    void openedNoteIsReadFromTheMirror()
    {
        ManualEnvironment time;
        auto opened = TimedNoteDocument::fromContents(noteBytes(pausedNote()), time.environment());
        opened->session();
        QVERIFY(!opened->loaded());
        QCOMPARE(snapshotFromWorker(*opened), std::optional<NoteSnapshot>(pausedNote()));
    }

    void headerAtOnceLinesWhenAsked()
    {
        ManualEnvironment time;
        auto opened = TimedNoteDocument::fromContents(noteBytes(pausedNote()), time.environment());
        NoteEditorController &editor = opened->session().editor();
        for (const char16_t *word : {u"one", u"two", u"three", u"four"})
            editor.appendText(word);
        editor.setStampMode(StampMode::countdown);
        opened->session().timer().resume();
        time.advance(4);
        const std::optional<NoteSnapshot> atOnce = snapshotFromWorker(*opened);
        QVERIFY(atOnce);
        QCOMPARE(atOnce->stampMode, StampMode::countdown);
        QCOMPARE(atOnce->format, StampFormat::minutesOnly);
        QCOMPARE(atOnce->duration, 5400.0);
        QCOMPARE(atOnce->heldRemaining, std::optional<double>(754));
        // The lines are copied only when asked for: a copy of a large note's lines costs as much
        // memory as the note, so none is made on the way.
        QCOMPARE(atOnce->lines, pausedNote().lines);
        opened->updateMirror();
        QCOMPARE(snapshotFromWorker(*opened)->lines, editor.lines());
        QCOMPARE(editor.lines().size(), std::size_t(6));
    }

    void newNoteIsReadAfterItsFirstEdit()
    {
        ManualEnvironment time;
        TimedNoteDocument blank(time.environment());
        blank.session().editor().appendText(u"first");
        QTRY_COMPARE(snapshotFromWorker(blank)->lines, blank.session().editor().lines());
        QCOMPARE(snapshotFromWorker(blank)->lines.front().text, u"first");
    }

    // The copy is written on a pool thread, right after the last key, and reads back as the note.
    void recoveryCopyRightAfterTypingHasTheLatestText()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString notePath = folder.filePath("note.md");
        {
            QFile file(notePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(noteBytes(pausedNote()));
        }
        ManualEnvironment time;
        ScriptedPrompts prompts;
        auto store = std::make_shared<RecoveryStore>(folder.filePath("recovery"));
        DocumentManager manager(prompts, time.environment(), store);
        NoteWindow *window = manager.openFile(notePath);
        QVERIFY(window);
        TimedTextView *view = window->document().session().editor().textView();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, "typed last");
        NoteKeeper *keeper = NoteKeeper::of(window->document());
        QVERIFY(keeper->recovery()->isWriteWaiting());
        keeper->flushCopy();

        const std::optional<RecoveryEntry> copy = store->read(keeper->recovery()->id());
        QVERIFY(copy.has_value());
        const QString text = copy->text;
        QVERIFY(text.contains("typed last"));
        QCOMPARE(text,
                 QString::fromStdU16String(MarkdownNote::text(window->document().snapshot())));
        keeper->discardCopy();
    }

    // A reload replaces the mirror at once, lines included.
    void reloadIsReadAtOnce()
    {
        ManualEnvironment time;
        auto opened = TimedNoteDocument::fromContents(noteBytes(pausedNote()), time.environment());
        opened->session().editor().appendText(u"mine");
        const NoteSnapshot theirs(1, 600, std::nullopt, StampFormat::clock, StampMode::countdown,
                                  {NoteSnapshot::Line(u"theirs", std::nullopt)});
        opened->reload(theirs);
        QCOMPARE(snapshotFromWorker(*opened), std::optional<NoteSnapshot>(theirs));
    }
};

TAVRINOL_TEST_MAIN(BackgroundSnapshotTest)
#include "BackgroundSnapshotTest.moc"
