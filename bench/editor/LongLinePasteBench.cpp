// LongLinePasteBench: pasting one very long line into a short note, until the window is idle
// again (the paste, the editor cutting the line into pieces, the paint), then undoing and
// redoing it, in the note editor and, for the paste, in a bare QPlainTextEdit.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include "WordsLine.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tavrinol;
using WallClock = std::chrono::steady_clock;

namespace {

void show(QWidget *window)
{
    window->resize(720, 520);
    window->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Sends \a key to \a view and waits until the event loop has nothing left to do; milliseconds.
double keyUntilIdle(QWidget *view, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const auto start = WallClock::now();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(view, &release);
    // Turns of the event loop until one finds nothing: the cut waits for the next turn.
    for (int idle = 0; idle < 3;) {
        const auto turn = WallClock::now();
        QCoreApplication::processEvents();
        idle = WallClock::now() - turn < std::chrono::milliseconds(2) ? idle + 1 : 0;
    }
    return std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
}

void placeCaret(QPlainTextEdit *view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    view->setTextCursor(cursor);
    view->setFocus();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // LongLinePasteBench [MEGABYTES...]: lines of 1 and 2 million units by default.
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtol(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {1, 2};
    for (const long megabytes : sizes) {
        const QString line = wordsLine(megabytes * 1'000'000);
        QApplication::clipboard()->setText(line);
        double paste = 0;
        double undo = 0;
        double redo = 0;
        {
            NoteEditorController editor;
            show(editor.editorView());
            editor.load({NoteSnapshot::Line(u"first", std::nullopt),
                         NoteSnapshot::Line(u"last", std::nullopt)});
            placeCaret(editor.textView(), 3);
            paste = keyUntilIdle(editor.textView(), Qt::Key_V, Qt::ControlModifier);
            undo = keyUntilIdle(editor.textView(), Qt::Key_Z, Qt::ControlModifier);
            redo =
                keyUntilIdle(editor.textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        double bare = 0;
        {
            QPlainTextEdit view;
            show(&view);
            view.setPlainText(QStringLiteral("first\nlast"));
            placeCaret(&view, 3);
            bare = keyUntilIdle(&view, Qt::Key_V, Qt::ControlModifier);
        }
        std::printf(
            "a line of %ld million units: paste to idle %.0f ms (bare QPlainTextEdit %.0f ms, "
            "ratio %.2f), undo %.0f ms, redo %.0f ms\n",
            megabytes, paste, bare, paste / bare, undo, redo);
        std::fflush(stdout);
    }
    return 0;
}
