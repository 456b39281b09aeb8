// SafetyDriver: runs the real document layer and note window in a child process for the tests
// (and the open benchmark) that must kill it or limit it.
//   SafetyDriver type <note> <expected>  opens <note>, types into its window with the timer
//                                        running, writes the note as typed to <expected>, waits
//                                        for the recovery copy, prints "ready", runs until killed
//   SafetyDriver save <note>             opens <note>, adds about 1 MB and saves; prints what
//                                        the user was told and whether the note stayed modified
//   SafetyDriver term <note>             opens <note>, types a line that waits an hour for its
//                                        recovery copy, prints "typed", runs until a signal ends
//                                        it as it ends the program
//   SafetyDriver copy <note>             types <note>'s text into a new note and prints each
//                                        warning until the recovery copy is written or fails
//                                        three times
//   SafetyDriver open <note>...          prints the milliseconds until each note's window is up,
//                                        until all of the note is in it, and the longest time
//                                        the event loop was kept from input meanwhile
//   SafetyDriver keys <note> <count>     types <count> characters in the middle of <note> in a
//                                        note window and in a bare QPlainTextEdit holding the
//                                        same file; prints the microseconds per key of each (in
//                                        rounds taking turns with TAVRINOL_ALTERNATE=<rounds>)
//   SafetyDriver memory <note> <count>   opens <note>, types <count> characters spread over it in
//                                        bursts with pauses (recovery copies written), saves three
//                                        times; prints resident memory after opening, the peak
//                                        after that (starting the timer first), and the bytes
//                                        written per key
#include "DocumentManager.h"
#include "DocumentPrompts.h"
#include "FileSizeSignal.h"
#include "HeapTuning.h"
#include "NoteKeeper.h"
#include "NoteWindow.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "TerminationHandler.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringDecoder>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace tavrinol;

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

/// Answers nothing that needs a person and prints every message.
class PrintedPrompts final : public DocumentPrompts {
public:
    SaveChoice askToSaveChanges(QWidget *, const QString &) override { return SaveChoice::discard; }
    QStringList askForFilesToOpen(QWidget *) override { return {}; }
    std::optional<QString> askForSavePath(QWidget *, const QString &) override
    {
        return std::nullopt;
    }
    void showError(QWidget *, const QString &message, const QString &reason) override
    {
        say(QStringLiteral("error: %1 | %2").arg(message, reason));
    }
    RecoveryChoice askToRecover(const QString &, const QDateTime &) override
    {
        return RecoveryChoice::later;
    }
    DiskChoice askToReloadChangedFile(QWidget *, const QString &) override
    {
        return DiskChoice::keepMine;
    }
    bool askToOverwriteChangedFile(QWidget *, const QString &) override { return false; }
    void showNotice(QWidget *, const QString &message) override { say("notice: " + message); }
    void showWarning(QWidget *, const QString &message, const QString &) override
    {
        say("warning: " + message);
    }
};

// Types \a text key by key; QTest::keyClicks() takes only Latin-1, so each character (a surrogate
// pair as one) goes in as the text of a key event, as an input method would send it.
void typeText(QWidget *view, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        const QString key = text.mid(i, length);
        i += length - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(view, &release);
    }
}

// Waits until the note of \a window is read and all of its text is in the view, as a person
// would before typing; false when that takes longer than ten minutes.
bool waitUntilIn(NoteWindow *window)
{
    const TimedNoteDocument &document = window->document();
    QElapsedTimer clock;
    clock.start();
    while (document.isReading() || window->document().session().editor().isLoading()) {
        if (clock.elapsed() > 600'000)
            return false;
        QTest::qWait(1);
    }
    return true;
}

int type(const QString &note, const QString &expected)
{
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system(), std::make_shared<RecoveryStore>());
    NoteWindow *window = manager.openFile(note);
    if (!window || !waitUntilIn(window))
        return 3;
    TimedNoteDocument &document = window->document();
    document.session().timer().start();
    TimedTextView *view = document.session().editor().textView();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    for (const QString &line : {QStringLiteral("typed while the timer runs"),
                                QStringLiteral("ünïcödé and 😀"), QStringLiteral("last words")}) {
        QTest::keyClick(view, Qt::Key_Return);
        typeText(view, line);
        QTest::qWait(30); // lets the timer move on, so the lines get different stamps
    }
    QFile out(expected);
    if (!out.open(QIODevice::WriteOnly))
        return 4;
    out.write(TimedNoteDocument::fileContents(document.snapshot()));
    out.close();

    // Ready once the debounced copy of the last keystroke is written.
    RecoveryWriter *writer = NoteKeeper::of(document)->recovery();
    QObject::connect(writer, &RecoveryWriter::written, writer, [writer](bool ok) {
        if (ok && !writer->isWriteWaiting())
            say(QStringLiteral("ready"));
    });
    return QApplication::exec();
}

int term(const QString &note)
{
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system(), std::make_shared<RecoveryStore>());
    TerminationHandler termination(manager);
    NoteWindow *window = manager.openFile(note);
    if (!window || !waitUntilIn(window))
        return 3;
    // Only the signal can write the copy in time.
    NoteKeeper::of(window->document())
        ->recovery()
        ->setDelays(std::chrono::hours(1), std::chrono::hours(1));
    TimedTextView *view = window->document().session().editor().textView();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Return);
    typeText(view, QStringLiteral("typed just before the signal"));
    say(QStringLiteral("typed"));
    return QApplication::exec();
}

int copy(const QString &note)
{
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system(), std::make_shared<RecoveryStore>());
    // A note never saved: its copy holds the whole text (an opened file's holds only the edits).
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    NoteWindow *window = manager.newDocument();
    window->document().session().editor().appendText(
        QString::fromUtf8(file.readAll()).toStdU16String());
    NoteKeeper *keeper = NoteKeeper::of(window->document());
    keeper->setRetryDelay(std::chrono::milliseconds(10));
    keeper->recovery()->setDelays(std::chrono::milliseconds(10), std::chrono::milliseconds(10));
    int failures = 0;
    QObject::connect(keeper->recovery(), &RecoveryWriter::written, window, [&failures](bool ok) {
        if (ok) {
            say(QStringLiteral("copied"));
            QApplication::exit(0);
        } else if (++failures == 3) {
            say(QStringLiteral("failed 3 times"));
            QApplication::exit(0);
        }
    });
    window->document().session().editor().appendText(u"typed words");
    return QApplication::exec();
}

int save(const QString &note)
{
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system());
    NoteWindow *window = manager.openFile(note);
    if (!window || !waitUntilIn(window))
        return 3;
    // About 1 MB in lines of words: far past the test's file size limit, quick to lay out.
    std::u16string text;
    for (int i = 0; i < 20000; ++i)
        text += u"another line of words added to the note before saving\n";
    window->document().session().editor().appendText(text + u"the end");
    say(manager.save(window) ? QStringLiteral("saved") : QStringLiteral("not saved"));
    say(window->isWindowModified() ? QStringLiteral("modified") : QStringLiteral("unmodified"));
    return 0;
}

int open(const QStringList &notes)
{
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system());
    for (const QString &note : notes) {
        QElapsedTimer clock;
        clock.start();
        NoteWindow *window = manager.openFile(note);
        if (!window)
            return 3;
        // Shown, laid out and painted once.
        if (!QTest::qWaitForWindowExposed(window))
            return 5;
        window->grab();
        const qint64 shown = clock.elapsed();
        // A timer that fires at every turn of the event loop: the longest time between two is
        // the longest a key or a click would have waited while the note came in.
        qint64 longest = 0;
        QElapsedTimer turn;
        turn.start();
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, &beat,
                         [&] { longest = std::max(longest, turn.restart()); });
        beat.start();
        if (!waitUntilIn(window))
            return 6;
        beat.stop();
        say(QStringLiteral("%1 ms  %2 (window shown; all of the note in at %3 ms; the event loop "
                           "kept from input for at most %4 ms)")
                .arg(shown)
                .arg(note)
                .arg(clock.elapsed())
                .arg(longest));
        // Gone before the next note's clock starts: freeing a large note's window takes a
        // while, which the next note's opening would otherwise be charged with.
        const QPointer<NoteWindow> closing(window);
        clock.restart();
        window->close();
        if (!QTest::qWaitFor([&] { return closing.isNull(); }, 60000))
            return 7;
        say(QStringLiteral("%1 ms  %2 (closed and freed)").arg(clock.elapsed()).arg(note));
    }
    return 0;
}

struct KeyTimes {
    double median = 0; // microseconds
    double mean = 0;   // takes in the work done once in a while (mirror, recovery copy)
    double cpu = 0;    // microseconds of CPU, all threads, the recovery copies' included
    int narrowed = 0;  // times the widest block Qt's layout knew became narrower
};

// CPU time the process has used so far, all threads, in microseconds.
double cpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// With TAVRINOL_PERF_CONTROL naming the control fifo of `perf record --control fifo:...` and
// TAVRINOL_PERF_VIEW naming "window" or "bare", perf samples only while that view types.
class ProfiledTyping {
public:
    explicit ProfiledTyping(const char *view)
    {
        const QByteArray wanted = qgetenv("TAVRINOL_PERF_VIEW");
        const QByteArray fifo = qgetenv("TAVRINOL_PERF_CONTROL");
        if (fifo.isEmpty() || wanted != view)
            return;
        m_control.setFileName(QString::fromLocal8Bit(fifo));
        if (m_control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            m_control.write("enable\n");
    }
    ~ProfiledTyping()
    {
        if (m_control.isOpen())
            m_control.write("disable\n");
    }
    ProfiledTyping(const ProfiledTyping &) = delete;
    ProfiledTyping &operator=(const ProfiledTyping &) = delete;

private:
    QFile m_control;
};

// Microseconds per key over \a count characters typed into \a view, each key followed by the
// events it caused (the repaint among them), as a person typing would see it.
KeyTimes microsecondsPerKey(QPlainTextEdit *view, int count, const char *name,
                            RecoveryWriter *writer = nullptr)
{
    // Qt's plain text layout measures every block before the widest one it knows again when
    // that one becomes narrower (the widest typed line broken by Return): count how often.
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    qreal widest = layout->documentSize().width();
    int narrowed = 0;
    const QMetaObject::Connection watch = QObject::connect(
        layout, &QAbstractTextDocumentLayout::documentSizeChanged, view, [&](const QSizeF &size) {
            if (size.width() < widest)
                ++narrowed;
            widest = size.width();
        });
    const ProfiledTyping profiled(name);
    const double cpuBefore = cpuMicroseconds();
    std::vector<qint64> times;
    times.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Lines of a usual length: a long one costs Qt more per key than the note does.
        if (i % 50 == 49)
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::keyClick(view, char('a' + i % 26));
        QApplication::processEvents();
        times.push_back(clock.nsecsElapsed());
    }
    QObject::disconnect(watch);
    if (writer)
        writer->flushNow(); // the copy of the last keys is part of what they cost
    const double cpu = (cpuMicroseconds() - cpuBefore) / count;
    qint64 total = 0;
    for (const qint64 time : times)
        total += time;
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return {double(times[std::size_t(count / 2)]) / 1000.0, double(total) / count / 1000.0, cpu,
            narrowed};
}

// Opens an empty line before the middle line of \a edit's text and puts the caret on it, so
// that the typed lines are lines of their own. Typed in front of the middle line instead, each
// run would lengthen that line until it wraps and is the widest line Qt's layout knows, and the
// Return that cuts it would make Qt measure every block before it again: in one view or the
// other, depending on the widest lines each happened to lay out before.
void caretToMiddle(QPlainTextEdit *edit)
{
    QTextCursor cursor(edit->document()->findBlockByNumber(edit->document()->blockCount() / 2));
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::PreviousBlock);
    edit->setTextCursor(cursor);
    edit->centerCursor();
}

// Shows \a bare set up as the note's text view is (the same size, font, frame, margin and
// scroll bar, so that both wrap the same lines and paint the same area per key), holding the text
// of \a note with the caret as caretToMiddle() puts it. 0, or the exit status for what failed.
int showLikeTextView(QPlainTextEdit &bare, const QString &note, QSize size, const QFont &font,
                     qreal margin)
{
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return 4;
    bare.setFont(font);
    bare.setFrameShape(QFrame::NoFrame);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.document()->setDocumentMargin(margin);
    bare.resize(size);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        return 5;
    bare.setPlainText(QStringDecoder(QStringConverter::Utf8).decode(file.readAll()));
    caretToMiddle(&bare);
    return 0;
}

// With TAVRINOL_ALTERNATE set to a number of rounds, \a count keys are typed in that many rounds
// that take turns between \a view and a bare view beside it, so that a slow spell of a shared
// machine falls on both; prints the median of the rounds' medians of each and of their ratios.
int alternate(NoteWindow *window, TimedTextView *view, const QString &note, int count, int rounds)
{
    QPlainTextEdit bare;
    if (const int failed = showLikeTextView(bare, note, view->size(), view->font(),
                                            view->document()->documentMargin()))
        return failed;
    std::vector<double> windowTimes, bareTimes, ratios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        window->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        const KeyTimes typed = microsecondsPerKey(view, count / rounds, "window",
                                                  NoteKeeper::of(window->document())->recovery());
        bare.activateWindow();
        bare.setFocus();
        QApplication::processEvents();
        const KeyTimes plain = microsecondsPerKey(&bare, count / rounds, "bare");
        windowTimes.push_back(typed.median);
        bareTimes.push_back(plain.median);
        ratios.push_back(typed.median / plain.median);
        cpuRatios.push_back(typed.cpu / plain.cpu);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    say(QStringLiteral("alternating rounds, median per key: note window %1 us, bare "
                       "QPlainTextEdit %2 us, ratio %3 [%4-%5]; CPU ratio %6")
            .arg(median(windowTimes), 0, 'f', 1)
            .arg(median(bareTimes), 0, 'f', 1)
            .arg(median(ratios), 0, 'f', 2)
            .arg(*std::min_element(ratios.begin(), ratios.end()), 0, 'f', 2)
            .arg(*std::max_element(ratios.begin(), ratios.end()), 0, 'f', 2)
            .arg(median(cpuRatios), 0, 'f', 2));
    return 0;
}

int keys(const QString &note, int count)
{
    if (count < 1)
        return 2;
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system(), std::make_shared<RecoveryStore>());
    NoteWindow *window = manager.openFile(note);
    if (!window || !QTest::qWaitForWindowExposed(window) || !waitUntilIn(window))
        return 3;
    // waitUntilIn(): a long note is read, then arrives in pieces; until the last one is in, the
    // view takes no keys.
    TimedTextView *view = window->document().session().editor().textView();
    caretToMiddle(view);
    QApplication::processEvents();
    if (const int rounds = qEnvironmentVariableIntValue("TAVRINOL_ALTERNATE"); rounds > 0)
        return alternate(window, view, note, count, std::min(rounds, count));
    const KeyTimes tavrinol =
        microsecondsPerKey(view, count, "window", NoteKeeper::of(window->document())->recovery());
    const QSize size = view->size();
    const QFont font = view->font();
    const qreal margin = view->document()->documentMargin();
    window->close();

    QPlainTextEdit bare;
    if (const int failed = showLikeTextView(bare, note, size, font, margin))
        return failed;
    QApplication::processEvents();
    const KeyTimes plain = microsecondsPerKey(&bare, count, "bare");
    const auto row = [](const char *what, double window, double bareEdit) {
        say(QStringLiteral("%1 per key: note window %2 us, bare QPlainTextEdit %3 us, ratio %4")
                .arg(QLatin1String(what))
                .arg(window, 0, 'f', 1)
                .arg(bareEdit, 0, 'f', 1)
                .arg(window / bareEdit, 0, 'f', 2));
    };
    row("median", tavrinol.median, plain.median);
    row("mean", tavrinol.mean, plain.mean);
    row("CPU (all threads)", tavrinol.cpu, plain.cpu);
    say(QStringLiteral("widest block narrowed (all blocks before it measured again): note window "
                       "%1 times, bare QPlainTextEdit %2 times")
            .arg(tavrinol.narrowed)
            .arg(plain.narrowed));
    return 0;
}

// A field of /proc/self/<file> ("VmRSS:", "wchar:"), as a number (kB for memory).
qint64 procField(const char *file, const char *field)
{
    QFile status(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                .trimmed()
                .split(' ')
                .constFirst()
                .toLongLong();
    return -1;
}

int memory(const QString &note, int count)
{
    if (count < 10)
        return 2;
    PrintedPrompts prompts;
    auto store = std::make_shared<RecoveryStore>();
    DocumentManager manager(prompts, NoteEnvironment::system(), store);
    NoteWindow *window = manager.openFile(note);
    if (!window || !QTest::qWaitForWindowExposed(window) || !waitUntilIn(window))
        return 3;
    QTest::qWait(200);
    const qint64 opened = procField("status", "VmRSS:");
    // From here on VmHWM is the peak of what follows, not of opening.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 4;
    clear.close();
    // Starting the timer is a change the recovery copy records.
    qint64 writtenBefore = procField("io", "wchar:");
    window->document().session().timer().start();
    QTest::qWait(1300);
    const qint64 timerPeak = procField("status", "VmHWM:");
    const qint64 timerBytes = procField("io", "wchar:") - writtenBefore;
    TimedTextView *view = window->document().session().editor().textView();
    QTextDocument *text = view->document();
    writtenBefore = procField("io", "wchar:");
    const int bursts = 10;
    for (int burst = 0; burst < bursts; ++burst) {
        QTextCursor cursor(text->findBlockByNumber(text->blockCount() * burst / bursts + 1));
        view->setTextCursor(cursor);
        for (int i = 0; i < count / bursts; ++i) {
            QTest::keyClick(view, char('a' + i % 26));
            QApplication::processEvents();
        }
        QTest::qWait(1300); // a pause: the recovery copy is written
    }
    const qint64 typedBytes = procField("io", "wchar:") - writtenBefore;
    const qint64 typed = procField("status", "VmHWM:");
    for (int save = 0; save < 3; ++save) {
        QTest::keyClick(view, Qt::Key_Return);
        if (!manager.save(window))
            return 5;
        QApplication::processEvents();
    }
    QTest::qWait(300);
    const qint64 peak = procField("status", "VmHWM:");
    say(QStringLiteral("RSS after opening %1 MiB; peak while typing %2 MiB (%3x); peak with three "
                       "saves %4 MiB (%5x); now %6 MiB")
            .arg(double(opened) / 1024, 0, 'f', 1)
            .arg(double(typed) / 1024, 0, 'f', 1)
            .arg(double(typed) / double(opened), 0, 'f', 3)
            .arg(double(peak) / 1024, 0, 'f', 1)
            .arg(double(peak) / double(opened), 0, 'f', 3)
            .arg(double(procField("status", "VmRSS:")) / 1024, 0, 'f', 1));
    say(QStringLiteral("starting the timer: peak %1 MiB (%2x), %3 bytes written")
            .arg(double(timerPeak) / 1024, 0, 'f', 1)
            .arg(double(timerPeak) / double(opened), 0, 'f', 3)
            .arg(timerBytes));
    say(QStringLiteral("bytes written while typing: %1 (%2 per key)")
            .arg(typedBytes)
            .arg(double(typedBytes) / count, 0, 'f', 1));
    window->close();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    tavrinol::FileSizeSignal::ignore(); // first, as the program does
    tavrinol::HeapTuning::mapLargeBlocks();
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("type"))
        return type(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("term"))
        return term(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("copy"))
        return copy(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("save"))
        return save(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("open"))
        return open(args.mid(2));
    if (args.size() == 4 && args[1] == QLatin1String("keys"))
        return keys(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("memory"))
        return memory(args[2], args[3].toInt());
    std::fputs("usage: SafetyDriver type <note> <expected> | term <note> | copy <note> | "
               "save <note> | open <note>... | keys <note> <count> | memory <note> <count>\n",
               stderr);
    return 2;
}
