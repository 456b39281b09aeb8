// Tests of the note's text on every way in and out: loaded lines the document would split, paste,
// cut and copy through our own clipboard type, and Paste with Stamps.
#include "ManualTimer.h"
#include "NoteLines.h"

#include "tavrinol/editor/NoteClipboard.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <memory>

using namespace tavrinol;
using tavrinol::testing::linesOf;
using tavrinol::testing::ManualTimer;
using tavrinol::testing::select;
using tavrinol::testing::summary;

namespace {

// Returns the text of each block in order, without the separators between them, to be held against
// the controller's lines.
QStringList blockTexts(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

} // namespace

class NoteClipboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteEditorController> makeEditor(ManualTimer &timer)
    {
        auto controller = std::make_unique<NoteEditorController>();
        controller->editorView()->resize(480, 320);
        controller->editorView()->show();
        // The timer runs from 3600 and is moved by hand, so the stamp of a new line is a fixed
        // number. Stamps like 1 or 5 in the tests can then be told from fresh ones.
        controller->setTimer(timer.engine);
        timer.engine->start();
        timer.advance(60); // new lines are stamped 3540
        return controller;
    }

private Q_SLOTS:
    void loadedLinesKeepTheirStampsBesideThem_data()
    {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("held");
        // The separator turns into a soft break, so "e" and "f" stay one line with one stamp.
        QTest::newRow("paragraph separator") << QStringList{u"e\u2029f@5"_qs, "x@6", "y@7"}
                                             << QStringList{u"e\u2028f@5"_qs, "x@6", "y@7"};
        // Each frame mark becomes the replacement character, one for one, which leaves the line's
        // length unchanged.
        QTest::newRow("frame marks") << QStringList{u"\ufdd0e\ufdd1@5"_qs, "x@6", "y@7"}
                                     << QStringList{u"\ufffde\ufffd@5"_qs, "x@6", "y@7"};
        // The carriage return does split the line, and both halves hold its stamp 5. The lines
        // after it keep theirs instead of moving up by one.
        QTest::newRow("lone carriage return")
            << QStringList{"a\rb@5", "x@6", "y@7"} << QStringList{"a@5", "b@5", "x@6", "y@7"};
    }
    void loadedLinesKeepTheirStampsBesideThem()
    {
        // The document would start a block at each of these characters; the gutter would then
        // show each stamp beside the wrong line, and an edit would save them there.
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, held);
        ManualTimer timer;
        auto editor = makeEditor(timer);
        editor->load(linesOf(loaded));
        QCOMPARE(summary(*editor), held);
        // Holds because these lines are short and take one block each. Equal counts alone could
        // hide a shift, so the texts are compared block by block below.
        QCOMPARE(editor->document()->blockCount(), editor->lineCount());
        QStringList texts;
        for (const NoteSnapshot::Line &line : editor->lines())
            texts << QString::fromStdU16String(line.text);
        QCOMPARE(blockTexts(*editor->document()), texts);

        // "!" after x, the line before the last.
        QTextCursor cursor(editor->document()->lastBlock().previous());
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor->textView()->setTextCursor(cursor);
        QTest::keyClicks(editor->textView(), QStringLiteral("!"));
        // The typed line is second from the end in each row, also where the first line was split
        // in two.
        held[held.size() - 2].replace(QStringLiteral("x@"), QStringLiteral("x!@"));
        QCOMPARE(summary(*editor), held);
    }

    void pastedTextTakesTheNoteForm_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("paragraph separator")
            << u"p\u2029q"_qs << QStringList{u"abp\u2028qc@5"_qs, "d@6"};
        QTest::newRow("frame mark") << u"p\ufdd1"_qs << QStringList{u"abp\ufffdc@5"_qs, "d@6"};
        // The paste goes between "b" and "c". The part before the break stays on the line stamped
        // 5, while "q" and the old tail "c" form a new line with the current stamp, 3540.
        QTest::newRow("lone carriage return") << "p\rq" << QStringList{"abp@5", "qc@3540", "d@6"};
        // The pair must count as one break; two would leave an empty line between "abp" and "qc".
        QTest::newRow("CR LF") << "p\r\nq" << QStringList{"abp@5", "qc@3540", "d@6"};
    }
    void pastedTextTakesTheNoteForm()
    {
        QFETCH(QString, pasted);
        QFETCH(QStringList, after);
        ManualTimer timer;
        auto editor = makeEditor(timer);
        editor->load(linesOf({"abc@5", "d@6"}));
        select(*editor, 2, 2);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(summary(*editor), after);
        QCOMPARE(editor->document()->blockCount(), editor->lineCount());
    }

    // Cuts a whole line's text and pastes it back, which must restore it to the character although
    // the plain text on the clipboard differs.
    void cutAndPasteChangeNoCharacter()
    {
        // Qt's own clipboard data is plain text: a soft break became a line break, a no-break
        // space a space.
        ManualTimer timer;
        auto editor = makeEditor(timer);
        const QString text = u"first\u2028second\u00a0word"_qs;
        editor->load(linesOf({text + "@5", "x@6"}));
        select(*editor, 0, static_cast<int>(text.size()));
        QTest::keyClick(editor->textView(), Qt::Key_X, Qt::ControlModifier);
        // The selection leaves out the line break, so an empty line remains and keeps its stamp 5.
        QCOMPARE(summary(*editor), (QStringList{"@5", "x@6"}));
        // Other programs read plain text, with a line feed for the soft break.
        QCOMPARE(QApplication::clipboard()->text(), u"first\nsecond\u00a0word"_qs);
        // The paste has to take our own clipboard type: from the plain text, the line feed would
        // make two lines of it.
        QTest::keyClick(editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(summary(*editor), (QStringList{text + "@5", "x@6"}));
        QCOMPARE(editor->document()->blockCount(), 2);
    }

    void readsOnlyOurWellFormedContent_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // The text is split at line feeds and needs one stamp, or null, for each part: "a\nb" has
        // two. Numbers are written as strings, which spares the 19-digit clock value the rounding
        // of a double.
        QTest::newRow("two pieces")
            << QByteArray(R"({"text":"a\nb","stamps":[{"kind":"countdown","remaining":"1.5"},)"
                          R"({"kind":"clock","wallClock":"1700000000123456789"}]})")
            << true;
        QTest::newRow("unstamped piece") << QByteArray(R"({"text":"a","stamps":[null]})") << true;
        QTest::newRow("fewer stamps than pieces")
            << QByteArray(R"({"text":"a\nb","stamps":[null]})") << false;
        QTest::newRow("unknown kind")
            << QByteArray(R"({"text":"a","stamps":[{"kind":"later"}]})") << false;
        // The whole string must be a number; reading "1x" as 1 would put a wrong stamp on the
        // line.
        QTest::newRow("number that is not one")
            << QByteArray(R"({"text":"a","stamps":[{"kind":"countdown","remaining":"1x"}]})")
            << false;
        QTest::newRow("no text") << QByteArray(R"({"stamps":[null]})") << false;
        QTest::newRow("not JSON") << QByteArray("{text") << false;
    }
    // The data holds our type and plain text side by side, as a real clipboard may. Malformed
    // content must be refused as a whole, not read in part.
    void readsOnlyOurWellFormedContent()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QMimeData data;
        data.setData(NoteClipboard::mimeType(), json);
        data.setText(QStringLiteral("plain"));
        const std::optional<NoteClipboard::Content> content = NoteClipboard::read(&data);
        QCOMPARE(content.has_value(), valid);
        // A plain paste falls back to the plain text when our own type does not read.
        const std::optional<std::u16string> pasted = NoteClipboard::pastedText(&data);
        // Must hold for each row, since plain text is there even when our own type can't be read.
        QVERIFY(pasted);
        if (!valid)
            QCOMPARE(*pasted, u"plain");
    }

    void stampsTravelExactly()
    {
        const Instant instant{std::chrono::nanoseconds(1'700'000'000'123'456'789)};
        const NoteClipboard::Content content{
            u"a\u2028\u00a0\nb\n\n",
            {LineStamp(-0.1, instant, StampMode::clock), std::nullopt,
             LineStamp(std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt),
             LineStamp::media(754.5678, instant, 3)},
            {{u"file:///talk.webm", u"A talk"}, {u"", u""}}};
        const std::unique_ptr<QMimeData> data(NoteClipboard::mimeData(content));
        QCOMPARE(NoteClipboard::read(data.get()), content);
        QCOMPARE(data->text(), u"a\n\u00a0\nb\n\n"_qs);
    }

    // A media stamp names its track by its place in its note's table: pasted into another note,
    // it names the same track in that note's table (added when missing); a stamp copied from a
    // note without tracks is of this note's unknown track. Following a track in a note whose
    // media stamps were taken before it had a table keeps those stamps apart.
    void mediaStampsKeepTheirTrackInAnotherNote()
    {
        using Tracks = std::vector<MediaTrack>;
        const MediaTrack x{u"file:///x.webm", u"X"}, y{u"file:///y.webm", u"Y"},
            z{u"file:///z.webm", u"Z"};
        const struct {
            const char *name;
            Tracks from;
            std::uint16_t fromTrack;
            Tracks into;
            bool intoHasMediaStamp;
            std::uint16_t pastedTrack;
            Tracks after;
        } cases[] = {
            {"a track the note has", {x, y}, 1, {y, z}, true, 0, {y, z}},
            {"a track the note lacks", {x, y}, 1, {z}, true, 1, {z, y}},
            {"into a note without tracks", {x, y}, 0, {}, false, 0, {x}},
            {"into old media stamps", {x}, 0, {}, true, 1, {MediaTrack{}, x}},
            {"from a note without tracks", {}, 0, {z}, true, 1, {z, MediaTrack{}}},
            {"between notes without tracks", {}, 0, {}, true, 0, {}},
        };
        for (const auto &c : cases) {
            NoteEditorController from, into;
            from.load(
                {NoteSnapshot::Line(u"seen", LineStamp::media(5, std::nullopt, c.fromTrack))});
            from.setMediaTracks(c.from, std::nullopt);
            const std::vector<NoteSnapshot::Line> before = {
                c.intoHasMediaStamp ? NoteSnapshot::Line(u"old", LineStamp::media(1, std::nullopt))
                                    : NoteSnapshot::Line(u"old", std::nullopt),
                NoteSnapshot::Line(u"", std::nullopt)};
            into.load(before);
            into.setMediaTracks(c.into, std::nullopt);
            select(from, 0, 4);
            QApplication::clipboard()->setMimeData(from.selectionMimeData());
            select(into, 4, 4);
            into.pasteWithStamps();
            const std::optional<LineStamp> pasted = into.stamp(1);
            QVERIFY2(pasted && pasted->mediaPosition == 5.0, c.name);
            QVERIFY2(pasted->mediaTrack == c.pastedTrack, c.name);
            QVERIFY2(into.mediaTracks() == c.after, c.name);
            if (c.intoHasMediaStamp)
                QVERIFY2(into.stamp(0)->mediaTrack == 0, c.name);
        }

        // Following a track: old media stamps keep the first, unnamed place.
        NoteEditorController old;
        old.load({NoteSnapshot::Line(u"old", LineStamp::media(1, std::nullopt))});
        old.followMediaTrack(x);
        QCOMPARE(old.mediaTracks(), (Tracks{MediaTrack{}, x}));
        QCOMPARE(old.followedMediaTrack(), std::optional<std::uint16_t>(1));
        // The same track again under another title: the note keeps the one it has, and a
        // track it knew without one takes it.
        old.followMediaTrack(MediaTrack{x.location, u"X, the talk"});
        QCOMPARE(old.mediaTracks(), (Tracks{MediaTrack{}, x}));
        old.followMediaTrack(MediaTrack{u"", u"found later"});
        QCOMPARE(old.mediaTracks()[0].title, u"found later");
        old.followMediaTrack(std::nullopt);
        QCOMPARE(old.followedMediaTrack(), std::nullopt);
    }

    // Cuts a line, pastes it back both ways, and walks the history to show that pasting with
    // stamps undoes and redoes in a single step.
    void pasteWithStampsMovesALine()
    {
        ManualTimer timer;
        auto editor = makeEditor(timer);
        editor->load(linesOf({"abc@1", "def@2", "ghi@3"}));
        const QStringList loaded = summary(*editor);
        select(*editor, 3, 7); // the break before "def", and "def"
        QTest::keyClick(editor->textView(), Qt::Key_X, Qt::ControlModifier);
        // "ghi" keeps its stamp 3: the cut takes the break before "def", so the stamp that goes is
        // the one of "def".
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3"}));

        // A plain paste stamps the pasted line now.
        select(*editor, 7, 7);
        QTest::keyClick(editor->textView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3", "def@3540"}));
        // Takes back the plain paste and leaves the cut in place, so the paste with stamps starts
        // from the same note.
        editor->undoStack()->undo();

        select(*editor, 7, 7);
        const int steps = editor->undoStack()->index();
        editor->pasteWithStamps();
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3", "def@2"}));
        // Text and stamps have to arrive in one step; otherwise an undo could leave the line with
        // a wrong stamp.
        QCOMPARE(editor->undoStack()->index(), steps + 1);
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3"}));
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), loaded);
        editor->undoStack()->redo();
        editor->undoStack()->redo();
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3", "def@2"}));

        // Whole lines copied from a line's start go in before the line the caret starts.
        select(*editor, 0, 8); // "abc", "ghi" and the break after it
        QTest::keyClick(editor->textView(), Qt::Key_C, Qt::ControlModifier);
        select(*editor, 8, 8);
        // The copied text ends in a break, so its last part is empty and adds no line. "def", at
        // whose start the caret stands, must keep its own stamp 2.
        editor->pasteWithStamps();
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3", "abc@1", "ghi@3", "def@2"}));
    }

    // Here the cut takes the break after the line, where the test above takes the one before it.
    // The stamp must travel with "def" either way.
    void cutWholeLinePastedWithStampsIsTheLineMoved()
    {
        ManualTimer timer;
        auto editor = makeEditor(timer);
        editor->load(linesOf({"abc@1", "def@2", "ghi@3"}));
        select(*editor, 4, 8); // "def" and its break, from the line's start
        QTest::keyClick(editor->textView(), Qt::Key_X, Qt::ControlModifier);
        // The line after it keeps its own stamp; the cut one travels on the clipboard.
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "ghi@3"}));
        // The caret stands at the start of "abc", so the cut line goes in before it and "abc"
        // keeps its stamp 1.
        select(*editor, 0, 0);
        editor->pasteWithStamps();
        QCOMPARE(summary(*editor), (QStringList{"def@2", "abc@1", "ghi@3"}));
        editor->undoStack()->undo();
        editor->undoStack()->undo();
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "def@2", "ghi@3"}));
    }

    void pasteWithStampsOfOtherTextIsAPaste()
    {
        ManualTimer timer;
        auto editor = makeEditor(timer);
        editor->load(linesOf({"abc@1", ""}));
        select(*editor, 4, 4);
        // setText replaces the whole clipboard, including any content of our own type left by an
        // earlier test. With no stamps to paste, both lines get the current one, 3540.
        QApplication::clipboard()->setText(QStringLiteral("x\ny"));
        editor->pasteWithStamps();
        QCOMPARE(summary(*editor), (QStringList{"abc@1", "x@3540", "y@3540"}));
    }
};

QTEST_MAIN(NoteClipboardTest)
#include "NoteClipboardTest.moc"
