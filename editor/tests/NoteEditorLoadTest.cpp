// Tests of a note's first edits once it is loaded, into the view at once or in pieces.
#include "NoteLines.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using namespace tavrinol;
using tavrinol::testing::summary;

class NoteEditorLoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstEditsAfterALoadInPiecesAreOrdinaryEdits_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::newRow("a line break at a line's start") << 11 << int(Qt::Key_Return);
        QTest::newRow("Backspace joining two lines") << 11 << int(Qt::Key_Backspace);
        QTest::newRow("Delete joining two lines") << 17 << int(Qt::Key_Delete);
        QTest::newRow("a letter inside a line") << 20 << int(Qt::Key_X);
    }

    void firstEditsAfterALoadInPiecesAreOrdinaryEdits()
    {
        // The same keys after a load in pieces and after a load at once must give the same
        // lines and stamps, each reported as the edit it is (an edit the editor cannot describe
        // makes the recovery journal copy the whole note).
        QFETCH(int, caret);
        QFETCH(int, key);
        const std::vector<NoteSnapshot::Line> note = testing::linesOf(
            {"first line@3600", "second@3550", "third line@3500", "", "last@3400"});
        QList<QStringList> results;
        for (const std::int64_t pieceSize : {std::int64_t(1) << 20, std::int64_t(8)}) {
            NoteEditorController editor;
            editor.editorView()->resize(480, 320);
            editor.editorView()->show();
            editor.setLoadPieceSize(pieceSize);
            QSignalSpy finished(&editor, &NoteEditorController::loadFinished);
            editor.load(note);
            if (editor.isLoading())
                QVERIFY(finished.wait(5000));
            int described = 0;
            int undescribed = 0;
            editor.setOnEditCommitted(
                [&](const NoteEdit *edit) { ++(edit ? described : undescribed); });
            QTextCursor cursor(editor.document());
            cursor.setPosition(caret);
            editor.textView()->setTextCursor(cursor);
            QTest::keyClick(editor.textView(), Qt::Key(key));
            QCOMPARE(undescribed, 0);
            QCOMPARE(described, 1);
            results << summary(editor);
        }
        QCOMPARE(results.at(1), results.at(0));
    }
};

QTEST_MAIN(NoteEditorLoadTest)
#include "NoteEditorLoadTest.moc"
