// Tests of the search across notes: hits in a folder tree, the notes it passes over and why,
// matching as the find bar matches, and stopping a search on its thread.
#include "NotesSearch.h"
#include "BackgroundNotesSearch.h"

#include "tavrinol/StringTextSource.h"
#include "tavrinol/editor/TextMatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavrinol;

namespace {

// Runs the search over a small folder tree built afresh for each test and compares the hits, the
// skipped paths and the summary with fixed expectations. The tests of the walk itself call
// NotesSearch::run directly, mostly through search(), which flattens the callbacks into string
// lists. Matching is checked against the editor's TextMatcher instead of fixed positions. The last
// tests drive BackgroundNotesSearch, where deliveries queued by the worker need the event loop to
// run, while cancel() delivers directly.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed check returns from this helper only: the test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct Found {
    QStringList hits;    // "path:line: text"
    QStringList skipped; // "path" (the reasons are checked apart)
    QStringList reasons;
    NotesSearch::Summary summary;
};

Found search(const QString &folder, const QString &shownAs, const NotesQuery &query)
{
    Found found;
    // Stays false for the whole call, so the walk runs to its end and the summary is not marked as
    // cancelled.
    const std::atomic<bool> never = false;
    found.summary = NotesSearch::run(
        folder, shownAs, query, never,
        [&](const NoteHit &hit) {
            found.hits << QStringLiteral("%1:%2: %3")
                              .arg(hit.path)
                              .arg(hit.line.fileLine)
                              .arg(QString::fromStdU16String(hit.line.text));
        },
        [&](const SkippedNote &skip) {
            found.skipped << skip.path;
            found.reasons << skip.reason;
        });
    return found;
}

} // namespace

class NotesSearchTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so changes one test makes to
    // the tree do not reach the next. The three notes hold four lines with "budget" in some letter
    // case: one in a.md, two in b.md and one in sub/c.md. Other tests count on that four.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path() + QStringLiteral("/notes");
        write(m_root + QStringLiteral("/b.md"), "---\ntimer: 00:30:00\n---\n\n"
                                                "[00:29:00.000] Budget first\n"
                                                "               budget continued\n"
                                                "no match here\n");
        write(m_root + QStringLiteral("/a.md"), "budget on line one\n");
        write(m_root + QStringLiteral("/sub/c.md"), "x\nthe BUDGET\n");
        write(m_root + QStringLiteral("/notes.txt"), "budget in a file that is no note\n");
    }

    void findsHitsInNameOrder()
    {
        const Found found = search(m_root, QStringLiteral("notes"), {QStringLiteral("budget")});
        // b.md was written first but a.md is listed first, so this checks the sorting too. The
        // stamp and the indent of b.md do not appear in the text of its hits.
        QCOMPARE(found.hits, (QStringList{QStringLiteral("notes/a.md:1: budget on line one"),
                                          QStringLiteral("notes/b.md:5: Budget first"),
                                          QStringLiteral("notes/b.md:6: budget continued"),
                                          QStringLiteral("notes/sub/c.md:2: the BUDGET")}));
        QCOMPARE(found.summary.notesSearched, 3);
        QCOMPARE(found.summary.hits, 4);
        // notes.txt holds the phrase, yet it is neither searched nor reported: a file not named as
        // a note is passed over silently.
        QVERIFY(found.skipped.isEmpty());
        // Without a name for the folder, the paths are the paths below it.
        const Found relative = search(m_root, QString(), {QStringLiteral("BUDGET"), true});
        // With matchCase set, only the line in capitals is left of the four.
        QCOMPARE(relative.hits, QStringList{QStringLiteral("sub/c.md:2: the BUDGET")});
    }

    // What cannot be read is passed over with a reason, and the search still ends: a pipe is
    // never opened to wait for a writer, a folder linked into itself is entered once.
    void skipsWhatCannotBeRead()
    {
        QCOMPARE(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/pipe.md")).constData(), 0600),
                 0);
        // The byte E9 opens a three-byte UTF-8 sequence, but a line break follows, so the file is
        // not valid UTF-8. It does contain "budget", so a fifth hit would show that it had been
        // searched.
        write(m_root + QStringLiteral("/latin1.md"), "budget caf\xe9\n");
        // Reading the process's own memory from its start fails with an I/O error, even as root.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), m_root + QStringLiteral("/mem.md")));
        // The link leads to the root, which is the first folder entered, so it is refused when the
        // walk reaches it inside sub.
        QVERIFY(QFile::link(m_root, m_root + QStringLiteral("/sub/loop")));
        const Found found = search(m_root, QStringLiteral("notes"), {QStringLiteral("budget")});
        // Name order fixes this list, and the checks on reasons[0] and reasons[2] below rely on
        // it: latin1.md comes first and pipe.md third. The loop ends with "/" because folders are
        // reported that way.
        QCOMPARE(found.skipped,
                 (QStringList{QStringLiteral("notes/latin1.md"), QStringLiteral("notes/mem.md"),
                              QStringLiteral("notes/pipe.md"), QStringLiteral("notes/sub/loop/")}));
        for (const QString &reason : found.reasons)
            QVERIFY2(reason.size() > 10, qPrintable(reason));
        QVERIFY2(found.reasons[0].contains(QLatin1String("UTF-8")), qPrintable(found.reasons[0]));
        QVERIFY2(found.reasons[2].contains(QLatin1String("pipe")), qPrintable(found.reasons[2]));
        QCOMPARE(found.summary.skipped, 4);
        QCOMPARE(found.hits.size(), 4);
    }

    void skipsNotesWithoutPermission()
    {
        // Permission bits do not stop root from reading, so nothing would be skipped and the
        // expectations below would fail.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString locked = m_root + QStringLiteral("/locked.md");
        write(locked, "budget\n");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        const QString closed = m_root + QStringLiteral("/closed");
        write(closed + QStringLiteral("/d.md"), "budget\n");
        // Taken away only after d.md is written, as creating a file needs search permission on its
        // folder. The walk can still stat the folder but not list it, so the folder is reported
        // once and d.md is never seen.
        QVERIFY(QFile::setPermissions(closed, QFileDevice::WriteOwner));
        const Found found = search(m_root, QString(), {QStringLiteral("budget")});
        // Restored before the checks, because a failing QCOMPARE returns at once and the temporary
        // folder could then not be cleared away.
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(found.skipped,
                 (QStringList{QStringLiteral("closed/"), QStringLiteral("locked.md")}));
        QCOMPARE(found.hits.size(), 4);
    }

    // The find bar's "Match case" and "Whole words", on the same lines, give the same matches.
    void matchesAsTheFindBar_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWords");
        QTest::newRow("folded case") << QStringLiteral("Straße STRASSE straße")
                                     << QStringLiteral("STRAßE") << false << false;
        QTest::newRow("match case")
            << QStringLiteral("Plan plan PLAN") << QStringLiteral("plan") << true << false;
        // Matches at 0 and 28: "planning" and "replan" run on in letters, "plan_b" in an
        // underscore, while the full stop after the last "plan" ends the word.
        QTest::newRow("whole words") << QStringLiteral("plan planning replan plan_b plan.")
                                     << QStringLiteral("plan") << false << true;
        // Matches at 1 and 6. The neighbours are letters but "-" itself is no word character, so
        // no word is cut.
        QTest::newRow("edge not a word character")
            << QStringLiteral("a-b xa-by") << QStringLiteral("-") << false << true;
        // The combining accent after the first "cafe" is a mark and so continues the word; only
        // the second, at 6, counts.
        QTest::newRow("mark in a word")
            << QStringLiteral("cafe\u0301 cafe") << QStringLiteral("cafe") << false << true;
        // Matches at 0 and 2; a search that moved on by one character would also give 1.
        QTest::newRow("no overlap")
            << QStringLiteral("aaaa") << QStringLiteral("aa") << false << false;
        QTest::newRow("greek") << QStringLiteral("ΣΟΦΙΑ σοφια") << QStringLiteral("σοφια") << false
                               << false;
    }

    void matchesAsTheFindBar()
    {
        QFETCH(QString, line);
        QFETCH(QString, phrase);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWords);
        const std::u16string text = line.toStdU16String();
        std::vector<TextRange> ours;
        PhraseMatcher({phrase, matchCase, wholeWords}).findAll(text, ours);
        std::vector<TextRange> findBar;
        TextMatcher(phrase, {matchCase, wholeWords})
            .findAll(StringTextSource(text), 0, static_cast<std::int64_t>(text.size()),
                     [&](TextRange match) {
                         findBar.push_back(match);
                         return true;
                     });
        // Two empty lists would compare equal, so a row that matches nothing must fail here.
        QVERIFY(!findBar.empty());
        QCOMPARE(ours, findBar);
    }

    // Cancelled while it is in a note, the search stops before the next one and says so.
    void stopsBeforeTheNextNote()
    {
        // The flag is set from inside the hit callback, on the same thread as the walk. a.md sorts
        // first, so the flag is seen before b.md is looked at, and the count of notes searched
        // stays at 1.
        std::atomic<bool> cancelled = false;
        QStringList paths;
        const NotesSearch::Summary summary = NotesSearch::run(
            m_root, QString(), {QStringLiteral("budget")}, cancelled,
            [&](const NoteHit &hit) {
                paths << hit.path;
                cancelled = true;
            },
            [](const SkippedNote &) {});
        QVERIFY(summary.cancelled);
        QCOMPARE(paths, QStringList{QStringLiteral("a.md")});
        QCOMPARE(summary.notesSearched, 1);
    }

    // Cancelled on its thread, the search ends at once: finished() comes once, with cancelled
    // set, and nothing arrives after it; a later search runs to its end.
    void cancelsOnItsThread()
    {
        // The numbers are padded to four digits, 0000.md to 0199.md. With the four hits from
        // init() a full search finds 204.
        for (int note = 0; note < 200; ++note)
            write(m_root + QStringLiteral("/many/%1.md").arg(note, 4, 10, QLatin1Char('0')),
                  "budget\n");
        BackgroundNotesSearch search;
        int delivered = 0;
        QList<NotesSearch::Summary> summaries;
        connect(&search, &BackgroundNotesSearch::hitsFound, this, [&](const QList<NoteHit> &hits) {
            // Fails if a batch arrives after finished().
            QVERIFY(summaries.isEmpty());
            delivered += static_cast<int>(hits.size());
        });
        connect(&search, &BackgroundNotesSearch::finished, this,
                [&](const NotesSearch::Summary &done) { summaries << done; });
        search.start(m_root, QString(), {QStringLiteral("budget")});
        QVERIFY(search.isRunning());
        // cancel() waits for the thread and then delivers what is left itself, so the signals have
        // been emitted by the time it returns. That is why the checks below need no event loop.
        search.cancel();
        QVERIFY(!search.isRunning());
        QCOMPARE(summaries.size(), 1);
        QVERIFY(summaries[0].cancelled);
        // Hits found before the cancel are still handed over, so the two counts must agree
        // wherever the worker stopped.
        QCOMPARE(delivered, summaries[0].hits);
        // Runs any delivery the worker had queued before cancel() took over. Its job is no longer
        // the current one, so it must emit nothing.
        QCoreApplication::processEvents();
        QCOMPARE(summaries.size(), 1);

        summaries.clear();
        delivered = 0;
        search.start(m_root, QString(), {QStringLiteral("budget")});
        // No cancel() this time, so the result comes only through queued deliveries; the macro
        // runs the event loop while it waits.
        QTRY_COMPARE(summaries.size(), 1);
        QVERIFY(!summaries[0].cancelled);
        QCOMPARE(delivered, 204);
        QCOMPARE(summaries[0].hits, 204);

        // At its limit of hits it stops, and says that it was the limit.
        summaries.clear();
        delivered = 0;
        // The worker sets the cancel flag itself at the tenth hit, then reports limited in place
        // of cancelled.
        search.start(m_root, QString(), {QStringLiteral("budget")}, 10);
        QTRY_COMPARE(summaries.size(), 1);
        QVERIFY(summaries[0].limited);
        QVERIFY(!summaries[0].cancelled);
        QCOMPARE(delivered, 10);
    }

    // A search replaced by a new one delivers nothing more, and destroying a running search
    // waits for its thread.
    void replacedSearchDeliversNothing()
    {
        auto search = std::make_unique<BackgroundNotesSearch>();
        QStringList paths;
        int finishedCount = 0;
        connect(search.get(), &BackgroundNotesSearch::hitsFound, this,
                [&](const QList<NoteHit> &hits) {
                    for (const NoteHit &hit : hits)
                        paths << hit.path;
                });
        connect(search.get(), &BackgroundNotesSearch::finished, this,
                [&](const NotesSearch::Summary &) { ++finishedCount; });
        search->start(m_root, QString(), {QStringLiteral("budget")});
        // The second start() cancels the first search, waits for its thread and makes a new job
        // current. A delivery still queued for the first is then dropped, so its hits never reach
        // paths. The queries differ, so the paths tell which search delivered: only sub/c.md has
        // the capitals.
        search->start(m_root, QString(), {QStringLiteral("BUDGET"), true});
        QTRY_COMPARE(finishedCount, 1);
        QCOMPARE(paths, QStringList{QStringLiteral("sub/c.md")});
        search->start(m_root, QString(), {QStringLiteral("budget")});
        // The destructor sets the cancel flag and joins the thread, so no worker is left to post
        // to a destroyed object.
        search.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Creates a QCoreApplication, which is enough for queued calls and needs no display.
QTEST_GUILESS_MAIN(NotesSearchTest)
#include "NotesSearchTest.moc"
