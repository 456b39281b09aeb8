// Tests of TimedNoteDocument and NoteSession: reading bytes, change reports, background snapshots
// and dropped files.
#include "AppTesting.h"
#include "NoteSession.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <thread>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::noteBytes;
using tavrinol::testing::pausedNote;
using tavrinol::testing::snapshotFromWorker;

class NoteDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void decodesStrictly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << true << QString();
        QTest::newRow("ascii") << QByteArray("note\n") << true << QStringLiteral("note\n");
        QTest::newRow("four-byte sequence")
            << QByteArray("\xf0\x9f\x98\x80") << true << QStringLiteral("\U0001F600");
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xef\xbb\xbfhi") << true << QStringLiteral("hi");
        QTest::newRow("stray byte") << QByteArray("a\xff") << false << QString();
        QTest::newRow("cut off at the end") << QByteArray("a\xe2\x82") << false << QString();
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false << QString();
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false << QString();
        QTest::newRow("Latin-1 text") << QByteArray("caf\xe9") << false << QString();
    }
    void decodesStrictly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const std::optional<std::u16string> decoded = TimedNoteDocument::decodeUtf8(bytes);
        QCOMPARE(decoded.has_value(), valid);
        if (valid)
            QCOMPARE(QString::fromStdU16String(*decoded), text);
        ManualEnvironment time;
        QCOMPARE(TimedNoteDocument::fromContents(bytes, time.environment()) != nullptr, valid);
    }

    void refusesFileWithoutContents()
    {
        ManualEnvironment time;
        QVERIFY(!TimedNoteDocument::fromContents(std::nullopt, time.environment()));
    }

    void newSessionIsIdleAndReportsNothing()
    {
        ManualEnvironment time;
        TimedNoteDocument document(time.environment());
        QSignalSpy reports(&document, &TimedNoteDocument::revisionChanged);
        NoteSession &session = document.session();
        QCOMPARE(session.timer().phase(), TimerEngine::Phase::idle);
        QCOMPARE(session.timer().duration(), 3600.0);
        QCOMPARE(session.editor().lines(), TimedNoteDocument::blankSnapshot().lines);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(document.revision(), 0);
    }

    void openedNoteIsAppliedWithoutReport()
    {
        ManualEnvironment time;
        auto document =
            TimedNoteDocument::fromContents(noteBytes(pausedNote()), time.environment());
        QVERIFY(document);
        QVERIFY(!document->hasSession());
        QSignalSpy reports(document.get(), &TimedNoteDocument::revisionChanged);
        NoteSession &session = document->session();
        QCOMPARE(session.timer().phase(), TimerEngine::Phase::paused);
        QCOMPARE(session.timer().remaining(), 754.0);
        QCOMPARE(session.editor().format(), StampFormat::minutesOnly);
        QCOMPARE(session.editor().stampMode(), StampMode::clock);
        QCOMPARE(session.editor().lines(), pausedNote().lines);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(*time.beeps, 0);
    }

    // One report for every change of the note, none for ticks or for values that stay the same;
    // one beep each time the timer enters overtime.
    void reportsEachChangeOnce()
    {
        ManualEnvironment time;
        TimedNoteDocument document(time.environment());
        QSignalSpy reports(&document, &TimedNoteDocument::revisionChanged);
        NoteSession &session = document.session();
        TimerEngine &timer = session.timer();
        NoteEditorController &editor = session.editor();

        editor.appendText(u"first line");
        QCOMPARE(reports.count(), 1);
        timer.setDuration(60);
        QCOMPARE(reports.count(), 2);
        timer.setDuration(60);
        QCOMPARE(reports.count(), 2);
        timer.start();
        QCOMPARE(reports.count(), 3);
        for (int tick = 0; tick < 20; ++tick)
            time.advance(0.1);
        QCOMPARE(reports.count(), 3);
        editor.setStampMode(StampMode::countdown);
        editor.setFormat(StampFormat::clock);
        QCOMPARE(reports.count(), 3);
        editor.setFormat(StampFormat::exact);
        QCOMPARE(reports.count(), 4);
        editor.setStampMode(StampMode::clock);
        QCOMPARE(reports.count(), 5);

        time.advance(60);
        QCOMPARE(timer.phase(), TimerEngine::Phase::overtime);
        QCOMPARE(reports.count(), 6);
        QCOMPARE(*time.beeps, 1);
        timer.pause();
        timer.resume();
        QCOMPARE(timer.phase(), TimerEngine::Phase::overtime);
        QCOMPARE(*time.beeps, 2);
        QCOMPARE(reports.count(), 8);
        timer.reset();
        QCOMPARE(*time.beeps, 2);
        QCOMPARE(reports.count(), 9);
        QCOMPARE(document.revision(), 9);
        QCOMPARE(reports.last().constFirst().toInt(), 9);
    }

    void heldTimeAtOrBelowZeroBeepsOnResume()
    {
        ManualEnvironment time;
        NoteSnapshot note = pausedNote();
        note.heldRemaining = -5;
        auto document = TimedNoteDocument::fromContents(noteBytes(note), time.environment());
        TimerEngine &timer = document->session().timer();
        QCOMPARE(timer.phase(), TimerEngine::Phase::paused);
        QCOMPARE(*time.beeps, 0);
        timer.resume();
        QCOMPARE(*time.beeps, 1);
    }

    // Another thread never touches the session: it reads the mirror, else the opened snapshot,
    // else the blank note. The GUI thread always reads the live state.
    void snapshotOnAnotherThread()
    {
        ManualEnvironment time;
        TimedNoteDocument blank(time.environment());
        QCOMPARE(snapshotFromWorker(blank), TimedNoteDocument::blankSnapshot());
        QVERIFY(!blank.hasSession());

        auto opened = TimedNoteDocument::fromContents(noteBytes(pausedNote()), time.environment());
        QCOMPARE(snapshotFromWorker(*opened), opened->loaded());
        QVERIFY(!opened->hasSession());

        TimerEngine &timer = opened->session().timer();
        opened->session().editor().setStampMode(StampMode::countdown);
        timer.resume();
        time.advance(4);
        const std::optional<NoteSnapshot> atChange = snapshotFromWorker(*opened);
        QVERIFY(atChange);
        QCOMPARE(atChange->stampMode, StampMode::countdown);
        QCOMPARE(atChange->heldRemaining, std::optional<double>(754));
        // On the GUI thread the running timer is saved with the time left right now.
        QCOMPARE(opened->snapshot().heldRemaining, std::optional<double>(750));
    }

    // Saving builds the file a few thousand lines at a time: the bytes must be exactly those of
    // the whole note written at once, and say whether they read back as the note.
    void fileBytesAreTheWholeNotesBytes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("repeat"); // the lines, this many times over
        QTest::addColumn<bool>("readsBack");
        QTest::newRow("a few lines") << QStringList{"one", "", "two soft"} << 1 << true;
        QTest::newRow("more lines than one piece")
            << QStringList{"a line", "another 😀"} << 3000 << true;
        QTest::newRow("spaces at the end of a line are not kept")
            << QStringList{"fine", "trailing  "} << 2 << false;
    }
    void fileBytesAreTheWholeNotesBytes()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, repeat);
        QFETCH(bool, readsBack);
        ManualEnvironment time;
        TimedNoteDocument document(time.environment());
        std::vector<NoteSnapshot::Line> note;
        for (int i = 0; i < repeat; ++i)
            for (qsizetype j = 0; j < lines.size(); ++j)
                note.emplace_back(lines[j].toStdU16String(),
                                  j % 2 ? std::nullopt
                                        : std::optional<LineStamp>(LineStamp(
                                              100.5 - i, std::nullopt, StampMode::countdown)));
        document.session().editor().load(note);
        bool exact = !readsBack;
        const QByteArray bytes = document.fileBytes(&exact);
        QCOMPARE(bytes, TimedNoteDocument::fileContents(document.snapshot()));
        QCOMPARE(exact, readsBack);
    }

    // Another program's front matter is no part of the session, yet every snapshot carries it:
    // on the GUI thread, on another thread before and after edits, and after a reload.
    void otherHeaderLinesStayWithTheNote()
    {
        ManualEnvironment time;
        const std::vector<std::u16string> header{u"title: Plan", u"# kept"};
        NoteSnapshot note = pausedNote();
        note.extraHeaderLines = header;
        auto opened = TimedNoteDocument::fromContents(noteBytes(note), time.environment());
        QCOMPARE(snapshotFromWorker(*opened)->extraHeaderLines, header);
        opened->session().editor().appendText(u"edit");
        QCOMPARE(snapshotFromWorker(*opened)->extraHeaderLines, header);
        QCOMPARE(opened->snapshot().extraHeaderLines, header);

        note.extraHeaderLines = {u"author: Ann"};
        opened->reload(note);
        QCOMPARE(snapshotFromWorker(*opened)->extraHeaderLines, note.extraHeaderLines);
        QCOMPARE(opened->snapshot().extraHeaderLines, note.extraHeaderLines);
    }

    // Plain text is read as text on every path, the other thread's reading of the bytes too.
    void plainTextIsReadAsText()
    {
        ManualEnvironment time;
        const QByteArray bytes("---\n[10:00:00] standup\n  - sub item\n---\n");
        const std::vector<NoteSnapshot::Line> lines{{u"---", std::nullopt},
                                                    {u"[10:00:00] standup", std::nullopt},
                                                    {u"  - sub item", std::nullopt},
                                                    {u"---", std::nullopt}};
        auto opened = TimedNoteDocument::fromContents(bytes, time.environment(),
                                                      TimedNoteDocument::FileKind::plainText);
        QCOMPARE(opened->loaded()->lines, lines);
        opened->session();
        QCOMPARE(snapshotFromWorker(*opened)->lines, lines);
        QCOMPARE(opened->snapshot().lines, lines);
    }

    void mainThreadSnapshotMakesTheSession()
    {
        ManualEnvironment time;
        auto opened = TimedNoteDocument::fromContents(noteBytes(pausedNote()), time.environment());
        QCOMPARE(opened->snapshot(), pausedNote());
        QVERIFY(opened->hasSession());
    }

    void importsDroppedFiles_data()
    {
        QTest::addColumn<QString>("noteText");
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("beeps");
        QTest::newRow("note with text") << "x" << QByteArray("dropped") << true << false << 0;
        QTest::newRow("blank note") << " \n\t" << QByteArray("dropped") << false << true << 0;
        QTest::newRow("not UTF-8") << "x" << QByteArray("\xff\xfe") << false << false << 1;
    }
    void importsDroppedFiles()
    {
        QFETCH(QString, noteText);
        QFETCH(QByteArray, fileBytes);
        QFETCH(bool, appended);
        QFETCH(bool, opened);
        QFETCH(int, beeps);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dropped.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBytes);
        file.close();

        ManualEnvironment time;
        TimedNoteDocument document(time.environment());
        NoteEditorController &editor = document.session().editor();
        editor.load({NoteSnapshot::Line(noteText.toStdU16String(), std::nullopt)});
        const auto before = editor.lines();
        QStringList openRequests;
        document.openAsDocument = [&openRequests](const QString &requested) {
            openRequests << requested;
            return true;
        };
        document.importDroppedFile(QUrl::fromLocalFile(path));
        QCOMPARE(editor.lines().size() > before.size(), appended);
        if (!appended)
            QCOMPARE(editor.lines(), before);
        QCOMPARE(openRequests, opened ? QStringList{path} : QStringList{});
        QCOMPARE(*time.beeps, beeps);
    }

    void blankNoteBeepsWhenTheDropCannotOpen()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dropped.md"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ManualEnvironment time;
        TimedNoteDocument document(time.environment());
        document.openAsDocument = [](const QString &) { return false; };
        document.importDroppedFile(QUrl::fromLocalFile(path));
        document.importDroppedFile(QUrl(QStringLiteral("https://example.org/note.md")));
        QCOMPARE(*time.beeps, 1);
    }
};

TAVRINOL_TEST_MAIN(NoteDocumentTest)
#include "NoteDocumentTest.moc"
