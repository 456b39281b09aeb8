// LongLineBench: time to load and show a note made of one very long line (unbreakable letters,
// NUL bytes, or words) in the note editor, and to type one character at its end.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tavrinol;
using WallClock = std::chrono::steady_clock;

namespace {

double millisecondsSince(WallClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
}

// The piece must not be empty, or the loop would never end for a length above 0. The last copy is
// cut to fit: "word " to length 12 gives "word word wo".
std::u16string repeated(std::u16string_view piece, std::size_t length)
{
    std::u16string text;
    text.reserve(length);
    while (text.size() < length)
        text.append(piece.substr(0, std::min(piece.size(), length - text.size())));
    return text;
}

// Each call builds its own controller, so no text or layout carries over from one case to the
// next.
void measure(const char *name, std::u16string text)
{
    NoteEditorController controller;
    controller.editorView()->resize(720, 520);
    controller.editorView()->show();
    // Handles the events from showing the empty editor before the clock starts, so they are not
    // counted as loading.
    QCoreApplication::processEvents();
    const auto start = WallClock::now();
    controller.load({NoteSnapshot::Line(std::move(text), std::nullopt)});
    const double loaded = millisecondsSince(start);
    controller.editorView()->repaint();
    QCoreApplication::processEvents();
    // Counted from the same start as the load figure, so it includes that time.
    const double shown = millisecondsSince(start);
    const auto typing = WallClock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent delivers the key before it returns, so its handling falls inside the typing time.
    QApplication::sendEvent(controller.textView(), &press);
    controller.editorView()->repaint();
    QCoreApplication::processEvents();
    std::printf("%-28s load %8.0f ms   load and show %8.0f ms   one key at the end %8.0f ms   "
                "wrapping %s\n",
                name, loaded, shown, millisecondsSince(typing),
                controller.textView()->lineWrapMode() == QPlainTextEdit::NoWrap ? "off" : "on");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Megabytes (million units) per line; 10 by default.
    const std::size_t length = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10) * 1'000'000;
    const std::string size = std::to_string(length / 1'000'000) + " MB";
    measure((size + " of one letter").c_str(), repeated(u"x", length));
    // The NUL is built with an explicit count because a view made from the literal u"\0" would
    // stop at the NUL and be empty.
    measure((size + " of NUL").c_str(), repeated(std::u16string(1, u'\0'), length));
    measure((size + " of words").c_str(), repeated(u"word ", length));
    return 0;
}
