// EditorTypingBench: time per keystroke through the note editor and a bare QPlainTextEdit set up
// the same way, the undo history's memory, the idle cost of a running timer, and the time to load
// a large note and to paste 1 MB into it.
#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/QtTickScheduler.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QUndoStack>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tavrinol;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int keystrokes = 600;
constexpr int rounds = 3;

double secondsSince(WallClock::time_point start)
{
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

std::vector<NoteSnapshot::Line> makeNote(int lineCount)
{
    std::vector<NoteSnapshot::Line> lines;
    lines.reserve(static_cast<std::size_t>(lineCount));
    // Every 20th line wraps, so one is always in view and the widest laid-out line is never the
    // typed one: otherwise each Backspace there makes Qt search all lines for the widest, on
    // either side alike, and that luck would decide the comparison.
    for (int i = 0; i < lineCount; ++i) {
        std::u16string text =
            u"Line " + QString::number(i).toStdU16String() + u" of the note, with some words";
        if (i % 20 == 7)
            for (int word = 0; word < 12; ++word)
                text += u" and some more words";
        lines.emplace_back(text, LineStamp(3600.0 - i * 0.1, std::nullopt, StampMode::countdown));
    }
    return lines;
}

QString joined(const std::vector<NoteSnapshot::Line> &lines)
{
    QStringList texts;
    for (const auto &line : lines)
        texts << QString::fromStdU16String(line.text);
    return texts.join(QLatin1Char('\n'));
}

// Counts the paint events a widget receives, to check that both sides repaint once per key.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The bare view gets what the editor's text view has: size, font, margin, frame, scroll bar, wrap.
void configureLike(QPlainTextEdit &bare, const QPlainTextEdit &editor)
{
    bare.setFont(editor.font());
    bare.document()->setDocumentMargin(editor.document()->documentMargin());
    bare.setFrameShape(editor.frameShape());
    bare.setVerticalScrollBarPolicy(editor.verticalScrollBarPolicy());
    bare.setLineWrapMode(editor.lineWrapMode());
    bare.resize(editor.size());
}

void press(QWidget *target, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    QApplication::processEvents();
}

enum Kind { character, lineBreak, backspace, kinds };

struct Typing {
    double perKey = 0;          // seconds, over all keys
    double perKind[kinds] = {}; // seconds per key of each kind
};

// Typing with a Return every 25 keys and a Backspace every 9, from the middle of the note.
Typing typeInto(QPlainTextEdit *view, int count)
{
    QTextCursor cursor(view->document()->findBlockByNumber(view->document()->blockCount() / 2));
    view->setTextCursor(cursor);
    QApplication::processEvents();
    double spent[kinds] = {};
    int pressed[kinds] = {};
    for (int i = 0; i < count; ++i) {
        const Kind kind = i % 25 == 24 ? lineBreak : i % 9 == 8 ? backspace : character;
        const auto start = WallClock::now();
        if (kind == lineBreak)
            press(view, Qt::Key_Return, QStringLiteral("\r"));
        else if (kind == backspace)
            press(view, Qt::Key_Backspace, QString());
        else
            press(view, Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26)));
        spent[kind] += secondsSince(start);
        ++pressed[kind];
    }
    Typing result;
    for (int k = 0; k < kinds; ++k) {
        result.perKey += spent[k] / count;
        result.perKind[k] = spent[k] / std::max(pressed[k], 1);
    }
    return result;
}

Typing fastest(const Typing &a, const Typing &b)
{
    return a.perKey <= b.perKey ? a : b;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double megabytes(std::size_t with, std::size_t without)
{
    return (double(with) - double(without)) / (1024.0 * 1024.0);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for \a seconds with nothing but the timer going: share of one core used
// and gutter paints per second.
void measureIdle(const char *what, StampGutterView *gutter, double seconds)
{
    PaintCounter paints(gutter);
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    const double cpuStart = cpuSeconds();
    loop.exec();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("idle, running timer, %s: %.2f %% of one core, %.1f gutter paints/s\n", what,
                100.0 * cpu / seconds, paints.count / seconds);
}

struct Row {
    int lines;
    Typing editor;
    Typing bare;
    double loadMs;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto timer = TimerEngine::create(3600, nullptr);
    timer->start();

    std::vector<Row> rows;
    double undoRunMb = 0;
    double undoStepsMb = 0;
    int undoSteps = 0;
    for (int lineCount : {1'000, 10'000, 100'000}) {
        const auto note = makeNote(lineCount);

        NoteEditorController controller;
        controller.setTimer(timer);
        controller.editorView()->resize(800, 600);
        controller.editorView()->show();
        const auto loadStart = WallClock::now();
        controller.load(note);
        QApplication::processEvents();
        const double loadSeconds = secondsSince(loadStart);

        // Shown before it gets the text, as the editor is: Qt lays out blocks differently when
        // the text arrives before the widget has its size, and that decides whether deleting in
        // the widest line makes it search the whole note for the new widest one.
        QPlainTextEdit bare;
        configureLike(bare, *controller.textView());
        bare.show();
        QApplication::processEvents();
        bare.setPlainText(joined(note));
        QApplication::processEvents();

        // Alternating rounds, the fastest of each side: both see the same machine state.
        PaintCounter editorPaints(controller.textView()->viewport());
        PaintCounter gutterPaints(controller.gutter());
        PaintCounter barePaints(bare.viewport());
        Typing editor{1e9, {}};
        Typing plain{1e9, {}};
        for (int round = 0; round < rounds; ++round) {
            editor = fastest(editor, typeInto(controller.textView(), keystrokes));
            plain = fastest(plain, typeInto(&bare, keystrokes));
        }
        const double keys = double(rounds * keystrokes);
        std::printf("%d lines: paints per key: editor text %.2f, gutter %.2f, bare text %.2f\n",
                    lineCount, editorPaints.count / keys, gutterPaints.count / keys,
                    barePaints.count / keys);
        rows.push_back({lineCount, editor, plain, loadSeconds * 1e3});

        if (lineCount != 100'000)
            continue;

        // Undo history: the heap that clearing it frees. One run of 1,000 typed characters
        // (merged into one step), then 1,000 characters typed each on another line (1,000 steps).
        controller.undoStack()->clear();
        QTextCursor cursor(controller.document()->findBlockByNumber(lineCount / 3));
        controller.textView()->setTextCursor(cursor);
        for (int i = 0; i < 1000; ++i)
            press(controller.textView(), Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26)));
        std::size_t withHistory = heapInUse();
        controller.undoStack()->clear();
        undoRunMb = megabytes(withHistory, heapInUse());
        for (int i = 0; i < 1000; ++i) {
            QTextCursor at(controller.document()->findBlockByNumber(i * 97 % lineCount));
            controller.textView()->setTextCursor(at);
            press(controller.textView(), Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26)));
        }
        withHistory = heapInUse();
        undoSteps = controller.undoStack()->count();
        controller.undoStack()->clear();
        undoStepsMb = megabytes(withHistory, heapInUse());

        // A 1 MB paste (25,000 lines) into the middle of the note, as one user edit.
        QString pasted;
        while (pasted.size() < 512 * 1024)
            pasted +=
                QStringLiteral("pasted text line with a few words, number %1\n").arg(pasted.size());
        QApplication::clipboard()->setText(pasted);
        const auto pasteStart = WallClock::now();
        controller.textView()->paste();
        QApplication::processEvents();
        const double pasteEditor = secondsSince(pasteStart);
        const auto bareStart = WallClock::now();
        bare.paste();
        QApplication::processEvents();
        const double pasteBare = secondsSince(bareStart);
        std::printf("paste of %lld KB: editor %.1f ms, bare %.1f ms\n",
                    static_cast<long long>(pasted.size() * 2 / 1024), pasteEditor * 1e3,
                    pasteBare * 1e3);
        const auto undoStart = WallClock::now();
        controller.undoStack()->undo();
        QApplication::processEvents();
        std::printf("undo of that paste: %.1f ms\n", secondsSince(undoStart) * 1e3);
        bare.hide();

        // A running timer and nothing else: first with the caret on a stamped line, then on a new
        // empty line, whose placeholder blinks.
        const auto ticking = TimerEngine::create(3600, std::make_shared<QtTickScheduler>());
        ticking->start();
        controller.setTimer(ticking);
        QApplication::processEvents();
        measureIdle("caret on a stamped line", controller.gutter(), 2.0);
        controller.textView()->moveCursor(QTextCursor::End);
        press(controller.textView(), Qt::Key_Return, QStringLiteral("\r"));
        measureIdle("caret on the pending line", controller.gutter(), 2.0);
    }

    std::printf("\n%-8s %10s %10s %7s %10s %10s %10s %9s\n", "lines", "editor us", "bare us",
                "ratio", "char x", "return x", "bksp x", "load ms");
    for (const Row &row : rows) {
        std::printf("%-8d %10.1f %10.1f %7.2f %10.2f %10.2f %10.2f %9.1f\n", row.lines,
                    row.editor.perKey * 1e6, row.bare.perKey * 1e6,
                    row.editor.perKey / row.bare.perKey,
                    row.editor.perKind[character] / row.bare.perKind[character],
                    row.editor.perKind[lineBreak] / row.bare.perKind[lineBreak],
                    row.editor.perKind[backspace] / row.bare.perKind[backspace], row.loadMs);
    }
    std::printf("editor cost 100k / 1k lines: %.2f\n",
                rows.back().editor.perKey / rows.front().editor.perKey);
    std::printf("undo history on 100k lines: 1000 typed characters in one run %.2f MB; "
                "1000 characters on separate lines (%d steps) %.2f MB\n",
                undoRunMb, undoSteps, undoStepsMb);
    return EXIT_SUCCESS;
}
