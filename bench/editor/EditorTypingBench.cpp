// EditorTypingBench: time per keystroke through the note editor and a bare QPlainTextEdit, the
// undo history's memory, and the time to load a large note and to paste 1 MB into it.
#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QUndoStack>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tavrinol;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int keystrokes = 600;

double secondsSince(WallClock::time_point start)
{
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

std::vector<NoteSnapshot::Line> makeNote(int lineCount)
{
    std::vector<NoteSnapshot::Line> lines;
    lines.reserve(static_cast<std::size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        const std::u16string text =
            u"Line " + QString::number(i).toStdU16String() + u" of the note, with some words";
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

void press(QWidget *target, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    QApplication::processEvents();
}

// Typing with a Return every 25 keys and a Backspace every 9: seconds per keystroke.
double typeInto(QPlainTextEdit *view, int count)
{
    QTextCursor cursor(view->document()->findBlockByNumber(view->document()->blockCount() / 2));
    view->setTextCursor(cursor);
    QApplication::processEvents();
    const auto start = WallClock::now();
    for (int i = 0; i < count; ++i) {
        if (i % 25 == 24)
            press(view, Qt::Key_Return, QStringLiteral("\r"));
        else if (i % 9 == 8)
            press(view, Qt::Key_Backspace, QString());
        else
            press(view, Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26)));
    }
    return secondsSince(start) / count;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto timer = TimerEngine::create(3600, nullptr);
    timer->start();

    std::printf("%-8s %12s %12s %8s %10s\n", "lines", "editor us", "bare us", "ratio", "load ms");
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
        const double editor = typeInto(controller.textView(), keystrokes);

        QPlainTextEdit bare;
        bare.resize(760, 600);
        bare.show();
        bare.setPlainText(joined(note));
        QApplication::processEvents();
        const double plain = typeInto(&bare, keystrokes);

        std::printf("%-8d %12.1f %12.1f %8.2f %10.1f\n", lineCount, editor * 1e6, plain * 1e6,
                    editor / plain, loadSeconds * 1e3);
        std::fflush(stdout);

        if (lineCount != 100'000)
            continue;

        // Undo history after 1,000 typed characters: the heap that clearing the history frees.
        controller.undoStack()->clear();
        QTextCursor cursor(controller.document()->findBlockByNumber(lineCount / 3));
        controller.textView()->setTextCursor(cursor);
        for (int i = 0; i < 1000; ++i)
            press(controller.textView(), Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26)));
        const std::size_t withHistory = heapInUse();
        const int steps = controller.undoStack()->count();
        controller.undoStack()->clear();
        const std::size_t withoutHistory = heapInUse();
        std::printf("undo history after 1000 typed characters: %d steps, %.2f MB\n", steps,
                    (double(withHistory) - double(withoutHistory)) / (1024.0 * 1024.0));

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
    }
    return EXIT_SUCCESS;
}
