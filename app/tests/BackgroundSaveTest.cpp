// Tests of saving from the window while the file is written on another thread: the window and the
// disk watch learn of the save once it is on disk, what is typed meanwhile stays modified, close,
// quit and a second save wait for it, a failed write is told as before, and the bytes are those
// the whole-note writer gives.
#include "AppTesting.h"
#include "ContentHash.h"
#include "DocumentManager.h"
#include "FileLimits.h"
#include "NoteSaver.h"
#include "NoteWindow.h"
#include "RecoveryStore.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <future>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>

using namespace tavrinol;
using tavrinol::testing::editorOf;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::readFile;
using tavrinol::testing::ScriptedPrompts;
using tavrinol::testing::writeFile;
using Stage = NoteSaver::Stage;
Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(std::vector<tavrinol::NoteSnapshot::Line>)

namespace {

// Holds every save of one note at one stage until released (from any thread).
class SaveGate {
public:
    SaveGate(NoteWindow *window, Stage stage)
    {
        NoteSaver::of(window->document()).setHook([this, stage](Stage now) {
            if (now != stage)
                return;
            reached_.store(true);
            open_.wait();
        });
    }
    bool reached() const { return reached_.load(); }
    void release() { promise_.set_value(); }
    // Releases the gate from another thread after \a delay, for a GUI thread that will block.
    std::thread releaseLater(std::chrono::milliseconds delay)
    {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            release();
        });
    }

private:
    std::promise<void> promise_;
    std::shared_future<void> open_ = promise_.get_future().share();
    std::atomic<bool> reached_{false};
};

// A note of \a count lines, several thousand units of text, some lines stamped.
QByteArray noteOf(int count, const char *word)
{
    NoteSnapshot note = NoteSnapshot::withDefaults({});
    for (int i = 0; i < count; ++i)
        note.lines.emplace_back(
            QStringLiteral("%1 line %2 with some words in it")
                .arg(QLatin1String(word))
                .arg(i)
                .toStdU16String(),
            i % 3 == 0 ? std::optional<LineStamp>(LineStamp(3600.0 - i, std::nullopt, std::nullopt))
                       : std::nullopt);
    return tavrinol::testing::noteBytes(note);
}

} // namespace

class BackgroundSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    ManualEnvironment time_;
    ScriptedPrompts prompts_;
    std::unique_ptr<DocumentManager> manager_;

    QString path(const char *name) const { return folder_.filePath(QString::fromUtf8(name)); }

    // Opens the note at \a file, holding \a bytes, with its lines all in.
    NoteWindow *open(const QString &file, const QByteArray &bytes)
    {
        writeFile(file, bytes);
        NoteWindow *window = manager_->openFile(file);
        if (window)
            window->document().finishReading();
        return window;
    }

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        prompts_ = ScriptedPrompts();
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
    }
    void cleanup()
    {
        manager_.reset();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // Ctrl+S returns while the save waits on the disk: the window stays modified, and what is
    // typed meanwhile is neither in the file nor marked saved. The disk watch, told only once the
    // file is replaced, never takes the save's own write for another program's change, however
    // long the report takes to arrive.
    void windowLearnsOfTheSaveOnceOnDisk_data()
    {
        QTest::addColumn<Stage>("held");
        QTest::newRow("before the file is written") << Stage::built;
        QTest::newRow("after it is replaced") << Stage::written;
    }
    void windowLearnsOfTheSaveOnceOnDisk()
    {
        QFETCH(Stage, held);
        const QString file = path("held.md");
        const QByteArray before = noteOf(20, "old");
        NoteWindow *window = open(file, before);
        QVERIFY(window);
        editorOf(window).appendText(u"saved line");
        QVERIFY(window->isWindowModified());
        const QByteArray saved = window->document().fileBytes();

        SaveGate gate(window, held);
        emit window->saveRequested();
        QTRY_VERIFY(gate.reached());
        editorOf(window).appendText(u"typed while saving");
        // Longer than the watch lets file events settle, so it looks at the file meanwhile.
        QTest::qWait(DiskChangeMonitor::settleMilliseconds * 3);
        QVERIFY(window->isWindowModified());
        QCOMPARE(readFile(file), held == Stage::built ? before : saved);
        gate.release();

        QTRY_VERIFY(!NoteSaver::of(window->document()).isBusy());
        QCOMPARE(readFile(file), saved);
        QVERIFY(window->isWindowModified());
        QTest::qWait(DiskChangeMonitor::settleMilliseconds * 3);
        QVERIFY(prompts_.diskPrompts.isEmpty());
        QVERIFY(prompts_.notices.isEmpty());
        QVERIFY(prompts_.errors.isEmpty());

        NoteSaver::of(window->document()).setHook({});
        emit window->saveRequested();
        QTRY_VERIFY(!window->isWindowModified());
        QVERIFY(readFile(file).contains("typed while saving"));
    }

    // Closing the window, quitting, or the program ending while a save is under way waits for
    // it: the file is whole, and the note, saved, is not asked about.
    void endingWaitsForTheSave_data()
    {
        QTest::addColumn<int>("ending");
        QTest::newRow("window closed") << 0;
        QTest::newRow("quit") << 1;
        QTest::newRow("manager gone") << 2;
    }
    void endingWaitsForTheSave()
    {
        QFETCH(int, ending);
        const QString file = path("closing.md");
        NoteWindow *window = open(file, noteOf(20, "old"));
        QVERIFY(window);
        editorOf(window).appendText(u"last words");
        const QByteArray saved = window->document().fileBytes();

        SaveGate gate(window, Stage::built);
        emit window->saveRequested();
        QTRY_VERIFY(gate.reached());
        std::thread opener = gate.releaseLater(std::chrono::milliseconds(200));
        if (ending == 0)
            QVERIFY(window->close());
        else if (ending == 1)
            QVERIFY(manager_->closeAll());
        else
            manager_.reset();
        opener.join();
        QCOMPARE(readFile(file), saved);
        QVERIFY(prompts_.savePrompts.isEmpty());
        QVERIFY(prompts_.errors.isEmpty());
    }

    // What is typed while a save goes on keeps its recovery copy once the save is on disk: the
    // next start offers it, with those lines, over the file the save wrote.
    void typingDuringTheSaveKeepsItsCopy()
    {
        const QString file = path("kept.md");
        const QString recovery = path("recovery");
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment(),
                                                     std::make_shared<RecoveryStore>(recovery));
        manager_->setRecoveryDelays({std::chrono::milliseconds(10), std::chrono::milliseconds(10),
                                     std::chrono::milliseconds(10)});
        NoteWindow *window = open(file, noteOf(20, "old"));
        QVERIFY(window);
        editorOf(window).appendText(u"before the save");
        QTest::qWait(100); // the copy, a journal over the file, is written

        SaveGate gate(window, Stage::built);
        emit window->saveRequested();
        QTRY_VERIFY(gate.reached());
        editorOf(window).appendText(u"typed while saving");
        gate.release();
        QTRY_VERIFY(!NoteSaver::of(window->document()).isBusy());
        QVERIFY(window->isWindowModified());
        const std::vector<NoteSnapshot::Line> typed = editorOf(window).lines();
        manager_.reset(); // the program ends without asking; the copy stays

        prompts_.recoveryChoices << DocumentPrompts::RecoveryChoice::recover;
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment(),
                                                     std::make_shared<RecoveryStore>(recovery));
        manager_->start({});
        QCOMPARE(prompts_.recoveryPrompts, QStringList{"kept.md"});
        QCOMPARE(manager_->windows().size(), 1);
        QCOMPARE(editorOf(manager_->windows().constFirst()).lines(), typed);
    }

    // A second Ctrl+S during a save starts once the first is on disk and saves what was typed
    // since; pressing it again meanwhile adds no third save.
    void secondSaveFollowsTheFirst()
    {
        const QString file = path("twice.md");
        NoteWindow *window = open(file, noteOf(20, "old"));
        QVERIFY(window);
        editorOf(window).appendText(u"first");
        int saves = 0;
        connect(&NoteSaver::of(window->document()), &NoteSaver::finished, this,
                [&saves] { ++saves; });

        auto gate = std::make_unique<SaveGate>(window, Stage::built);
        emit window->saveRequested();
        QTRY_VERIFY(gate->reached());
        editorOf(window).appendText(u"second");
        emit window->saveRequested();
        emit window->saveRequested();
        gate->release();

        QTRY_VERIFY(!window->isWindowModified());
        QTRY_VERIFY(!NoteSaver::of(window->document()).isBusy());
        QCOMPARE(saves, 2);
        QVERIFY(readFile(file).contains("second"));
        QVERIFY(prompts_.errors.isEmpty());
    }

    // A write the file system refuses is told as a failed save always was; the note stays
    // modified and the file keeps what it held.
    void failedWriteIsTold_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("file size limit") << false;
        QTest::newRow("full tmpfs") << true;
    }
    void failedWriteIsTold()
    {
        QFETCH(bool, fullDisk);
        const QString folder = path("small");
        QVERIFY(QDir().mkpath(folder));
        // The small note fits; the grown one does not.
        constexpr qint64 room = 64 * 1024;
        const testing::SmallTmpfs disk(folder, fullDisk ? room : 0);
        if (fullDisk && !disk.mounted())
            QSKIP("this process may not mount a tmpfs");
        const QString file = folder + QStringLiteral("/note.md");
        const QByteArray before = noteOf(20, "old");
        NoteWindow *window = open(file, before);
        QVERIFY(window);
        editorOf(window).appendText(QString(int(room), QLatin1Char('x')).toStdU16String());
        {
            std::optional<testing::FileSizeLimit> limit;
            if (!fullDisk)
                limit.emplace(room);
            emit window->saveRequested();
            QTRY_VERIFY(!NoteSaver::of(window->document()).isBusy());
        }
        QCOMPARE(prompts_.errors.size(), 1);
        QCOMPARE(prompts_.errors.constFirst().message,
                 QStringLiteral("“%1” could not be saved.").arg(file));
        QVERIFY(!prompts_.errors.constFirst().reason.isEmpty());
        QVERIFY(window->isWindowModified());
        QCOMPARE(readFile(file), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // The window goes before the tmpfs it watches.
        manager_.reset();
    }

    // The bytes a save writes are those the whole-note writer gives for the same note, and
    // "reads back" is only claimed where reading the file gives exactly the lines, for lines
    // that test each rule of the file and for a long note of random lines. The saver, which
    // writes a long note's parts as they are built (and starts again when a late line needs an
    // escape), puts the same bytes in the file and tells their fingerprint.
    void bytesAreTheWholeNoteWritersBytes_data()
    {
        QTest::addColumn<std::vector<NoteSnapshot::Line>>("lines");
        QTest::addColumn<bool>("readsBack");
        const LineStamp countdown(754.25, std::nullopt, std::nullopt);
        const LineStamp clock(std::nullopt, Instant(std::chrono::hours(24 * 365 * 55)),
                              std::nullopt);
        const LineStamp waiting(std::nullopt, std::nullopt, StampMode::countdown);
        using Line = NoteSnapshot::Line;
        QTest::newRow("plain and stamped")
            << std::vector<Line>{Line(u"Agenda", countdown), Line(u"Budget — ünï 😀", clock),
                                 Line(u"", std::nullopt), Line(u"end", std::nullopt)}
            << true;
        QTest::newRow("soft breaks") << std::vector<Line>{Line(u"a\u2028b\u2028\u2028c", countdown),
                                                          Line(u"d\u2028e", std::nullopt)}
                                     << true;
        QTest::newRow("escapes") << std::vector<Line>{Line(u"[00:10:00.000] typed", std::nullopt),
                                                      Line(u"  indented", std::nullopt),
                                                      Line(u"\\kept", std::nullopt)}
                                 << true;
        QTest::newRow("trailing spaces dropped")
            << std::vector<Line>{Line(u"text  ", std::nullopt)} << false;
        QTest::newRow("blank first line skipped")
            << std::vector<Line>{Line(u" ", std::nullopt), Line(u"text", std::nullopt)} << false;
        QTest::newRow("stamp waiting for its value")
            << std::vector<Line>{Line(u"text", waiting)} << false;
        QTest::newRow("blank lines only")
            << std::vector<Line>{Line(u"", std::nullopt), Line(u"", std::nullopt)} << false;
        // Lines past the first, written straight from the text's pieces, and those beside
        // them that take the usual way: a task mark before the stamp, a dash that is none.
        QTest::newRow("written straight")
            << std::vector<Line>{Line(u"first", std::nullopt),
                                 Line(u"naïve café, Größe", countdown),
                                 Line(u"- [ ] task", std::nullopt),
                                 Line(u"- [x", std::nullopt),
                                 Line(u"", countdown),
                                 Line(u"plain text longer than a few words", clock),
                                 Line(u"→ arrow", std::nullopt),
                                 Line(u"Größe → ünï", countdown)}
            << true;
        QTest::newRow("carriage returns inside, a stamp after a task mark")
            << std::vector<Line>{Line(u"first", std::nullopt), Line(u"a\rb", countdown),
                                 Line(u"→\rb", std::nullopt), Line(u"- [ ] task", countdown)}
            << false;
        QTest::newRow("lone surrogate")
            << std::vector<Line>{Line(u"a\xD800z", std::nullopt)} << false;

        // Many pieces of the text, with lines across their ends and wide units in them.
        std::mt19937 random(28);
        const std::u16string parts[] = {u"word ", u"—",      u"ü",     u"😀",  u"  ",    u"[",
                                        u"]",     u"\u2028", u"1:2:3", u"\\", u" ",     u"\u0101",
                                        u"\r",    u"- [ ] ", u"é",     u"-",  u"\u2029"};
        std::vector<Line> many;
        for (int i = 0; i < 3000; ++i) {
            std::u16string text;
            const auto length = random() % 40;
            for (unsigned j = 0; j < length; ++j)
                text += parts[random() % std::size(parts)];
            const auto kind = random() % 4;
            many.emplace_back(text, kind == 0   ? std::optional<LineStamp>(countdown)
                                    : kind == 1 ? std::optional<LineStamp>(clock)
                                                : std::nullopt);
        }
        QTest::newRow("random") << many << false;

        // Notes long enough to be built in slices on several threads: the slices joined, an
        // escape needed only near the end, and a first slice that does not begin the text.
        const auto longNote = [&](std::size_t blank, int count = 32000) {
            std::vector<Line> lines(blank, Line(u"", std::nullopt));
            for (int i = 0; i < count; ++i) {
                std::u16string text = u"line " + QString::number(i).toStdU16String();
                text += i % 3 == 0 ? u" naïve café Größe" : i % 3 == 1 ? u" → arrow" : u"";
                text += i % 7 == 0 ? u"\u2028and more" : u"";
                text.append(std::size_t(i % 40), u'x');
                lines.emplace_back(text, i % 2 == 0   ? std::optional<LineStamp>(countdown)
                                         : i % 5 == 1 ? std::optional<LineStamp>(clock)
                                                      : std::nullopt);
            }
            return lines;
        };
        QTest::newRow("long, in slices") << longNote(0) << true;
        QTest::newRow("long, in many slices") << longNote(0, 96000) << true;
        std::vector<Line> lateEscape = longNote(0);
        lateEscape[lateEscape.size() - 10].text = u"[00:10:00.000] typed";
        lateEscape[lateEscape.size() - 10].stamp.reset();
        QTest::newRow("long, an escape near its end") << lateEscape << true;
        QTest::newRow("long, blank at first") << longNote(200000) << false;
    }
    void bytesAreTheWholeNoteWritersBytes()
    {
        QFETCH(std::vector<NoteSnapshot::Line>, lines);
        QFETCH(bool, readsBack);
        TimedNoteDocument document(time_.environment());
        NoteEditorController &editor = document.session().editor();
        editor.load(lines);
        const std::vector<NoteSnapshot::Line> held = editor.lines();

        bool exact = false;
        const QByteArray bytes = document.fileBytes(&exact);
        QCOMPARE(bytes, TimedNoteDocument::fileContents(document.snapshot()));
        const NoteSnapshot back = MarkdownNote::snapshot(QString::fromUtf8(bytes).toStdU16String());
        const bool same =
            back.lines.size() == held.size() &&
            std::equal(held.begin(), held.end(), back.lines.begin(),
                       [](const NoteSnapshot::Line &a, const NoteSnapshot::Line &b) {
                           return a.text == b.text && a.stamp.has_value() == b.stamp.has_value();
                       });
        if (exact)
            QVERIFY2(same, "claims to read back, but does not");
        if (readsBack)
            QVERIFY(exact);

        const QString file = path("saved.md");
        writeFile(file, "what was there before, longer than some of the notes saved over it\n");
        NoteSaver &saver = NoteSaver::of(document);
        saver.start(file, document.saveSource(), document.revision());
        const std::optional<NoteSaver::Result> result = saver.wait();
        QVERIFY(result);
        QCOMPARE(result->error, QString());
        QCOMPARE(readFile(file), bytes);
        QCOMPARE(result->readsBack, exact);
        QCOMPARE(result->written.size, bytes.size());
        QCOMPARE(result->written.hash, ContentHash::of(bytes));
    }
};

TAVRINOL_TEST_MAIN(BackgroundSaveTest)
#include "BackgroundSaveTest.moc"
