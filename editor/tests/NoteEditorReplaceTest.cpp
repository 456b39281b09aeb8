// Tests of the editor's replacements: each keeps the stamps by the bookkeeper's rules, and
// Replace All is one undo step that puts every text and stamp back.
#include "ManualTimer.h"
#include "NoteLines.h"

#include "tavrinol/NoteReplay.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QTest>
#include <QUndoStack>

using namespace tavrinol;
using tavrinol::testing::countdownLine;
using tavrinol::testing::ManualTimer;
using tavrinol::testing::summary;

class NoteEditorReplaceTest : public QObject {
    Q_OBJECT

private:
    // A note of stamped and unstamped lines, with a running timer so that any line an edit
    // wrote would get a new stamp (at 3590 seconds left).
    struct Fixture {
        ManualTimer timer;
        NoteEditorController editor;
        Fixture()
        {
            editor.setTimer(timer.engine);
            editor.load({countdownLine(u"cat and cat", 3000), countdownLine(u"no match", 2900),
                         countdownLine(u"the cat\u2028soft cat", std::nullopt),
                         countdownLine(u"", 2800), countdownLine(u"cat", 2700)});
            timer.engine->start();
            timer.advance(10);
        }
    };

private slots:
    void replaceAllIsOneStepKeepingEveryStamp()
    {
        Fixture note;
        const QStringList before = summary(note.editor);
        NoteSearch search(note.editor);
        search.setQuery(QStringLiteral("cat"), {});
        search.completeNow();
        QCOMPARE(search.matches().size(), 5u);
        const int steps = note.editor.undoStack()->count();

        QCOMPARE(note.editor.replaceAll(search.matches(), u"dog", QStringLiteral("Replace All")),
                 5);
        const QStringList after{"dog and dog@3000", "no match@2900", "the dog\u2028soft dog",
                                "@2800", "dog@2700"};
        QCOMPARE(summary(note.editor), after);
        QCOMPARE(note.editor.undoStack()->count(), steps + 1);
        QCOMPARE(note.editor.undoStack()->undoText(), QStringLiteral("Replace All"));

        note.editor.undoStack()->undo();
        QCOMPARE(summary(note.editor), before);
        note.editor.undoStack()->redo();
        QCOMPARE(summary(note.editor), after);
    }

    // A replacement that empties its line, or that is longer than the match, changes no stamp.
    void replacementsOfOtherLengths_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString()
                               << QStringList{" and @3000", "no match@2900", "the \u2028soft ",
                                              "@2800", "@2700"};
        QTest::newRow("longer") << QStringLiteral("kitten")
                                << QStringList{"kitten and kitten@3000", "no match@2900",
                                               "the kitten\u2028soft kitten", "@2800",
                                               "kitten@2700"};
    }

    void replacementsOfOtherLengths()
    {
        QFETCH(QString, replacement);
        QFETCH(QStringList, expected);
        Fixture note;
        NoteSearch search(note.editor);
        search.setQuery(QStringLiteral("cat"), {true, true});
        search.completeNow();
        note.editor.replaceAll(search.matches(), replacement.toStdU16String(),
                               QStringLiteral("Replace All"));
        QCOMPARE(summary(note.editor), expected);
    }

    // A replacement that breaks lines stamps the lines it makes like any edit, and one Undo
    // still takes all of it back.
    void replacementWithALineBreak()
    {
        Fixture note;
        const QStringList before = summary(note.editor);
        NoteSearch search(note.editor);
        search.setQuery(QStringLiteral("and"), {});
        search.completeNow();
        QCOMPARE(note.editor.replaceAll(search.matches(), u"\n", QStringLiteral("Replace All")), 1);
        QCOMPARE(summary(note.editor).mid(0, 3),
                 (QStringList{"cat @3000", " cat@3590", "no match@2900"}));
        note.editor.undoStack()->undo();
        QCOMPARE(summary(note.editor), before);
    }

    // The recovery journal hears of Replace All, its undo and its redo: replaying what it heard
    // over the note as it was gives the note as it is, stamps and all.
    void journalFollowsReplaceAll_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::newRow("within lines") << QStringLiteral("dog");
        QTest::newRow("breaking lines") << QStringLiteral("d\nog");
    }

    void journalFollowsReplaceAll()
    {
        QFETCH(QString, replacement);
        Fixture note;
        NoteReplay replay(NoteSnapshot(1, 3600, std::nullopt, note.editor.format(),
                                       note.editor.stampMode(), note.editor.lines()));
        bool fits = true;
        note.editor.setOnEditCommitted([&](const NoteEdit *edit) {
            // Null means "take the whole text", which a journal can always do; a test of the
            // edits themselves needs them all.
            fits = fits && edit && replay.apply(*edit);
        });
        const auto replayed = [&] {
            NoteSnapshot copy = replay.note();
            QStringList lines;
            for (const NoteSnapshot::Line &line : copy.lines) {
                QString entry = QString::fromStdU16String(line.text);
                if (line.stamp && line.stamp->remaining)
                    entry += QLatin1Char('@') + QString::number(*line.stamp->remaining);
                lines << entry;
            }
            return lines;
        };
        NoteSearch search(note.editor);
        search.setQuery(QStringLiteral("cat"), {});
        search.completeNow();
        note.editor.replaceAll(search.matches(), replacement.toStdU16String(),
                               QStringLiteral("Replace All"));
        QVERIFY(fits);
        QCOMPARE(replayed(), summary(note.editor));
        note.editor.undoStack()->undo();
        QVERIFY(fits);
        QCOMPARE(replayed(), summary(note.editor));
        note.editor.undoStack()->redo();
        QVERIFY(fits);
        QCOMPARE(replayed(), summary(note.editor));
    }

    void replaceOneIsItsOwnStep()
    {
        Fixture note;
        note.editor.textView()->insertPlainText(QStringLiteral("x"));
        const QStringList typed = summary(note.editor);
        const int steps = note.editor.undoStack()->count();

        QVERIFY(note.editor.replace({0, 3}, u"dog"));
        QCOMPARE(summary(note.editor).first(), QStringLiteral("dog and cat@3000"));
        QCOMPARE(note.editor.textView()->textCursor().selectedText(), QStringLiteral("dog"));
        // Not merged into the typing before it.
        QCOMPARE(note.editor.undoStack()->count(), steps + 1);
        note.editor.undoStack()->undo();
        QCOMPARE(summary(note.editor), typed);

        QVERIFY(!note.editor.replace({40, 5}, u"dog"));
        QVERIFY(!note.editor.replace({-1, 2}, u"dog"));
        QCOMPARE(summary(note.editor), typed);
    }
};

QTEST_MAIN(NoteEditorReplaceTest)
#include "NoteEditorReplaceTest.moc"
