// LongLineTypingBench: time from a typed key to the text view painted, in a note of one very long
// line, in the note editor (which shows such a line in pieces) and in a bare QPlainTextEdit
// holding the same line, and in a bare QPlainTextEdit holding the same text cut into blocks of a
// bounded length.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include "WordsLine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavrinol;
using WallClock = std::chrono::steady_clock;

namespace {

double millisecondsBetween(WallClock::time_point from, WallClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Notes when the viewport starts to paint.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget *viewport) : QObject(viewport)
    {
        viewport->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

struct Figures {
    std::vector<double> painted;
    std::vector<double> handled;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Types \a keys characters in the middle of \a view's text. For each: the time from the key
// until the document's change was handled by everyone listening (the editor's own work on the
// edit included), and until the view was painted.
Figures typeInto(QWidget *window, QPlainTextEdit *view, int keys)
{
    window->resize(720, 520);
    window->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(cursor);
    view->setFocus();
    window->repaint();
    QCoreApplication::processEvents();
    PaintWatch watch(view->viewport());
    // Connected last, so it runs after every other receiver of the change, the editor included.
    WallClock::time_point handled;
    QObject::connect(view->document(), &QTextDocument::contentsChange, view,
                     [&handled] { handled = WallClock::now(); });
    Figures figures;
    for (int key = 0; key < keys; ++key) {
        watch.painted = false;
        const auto start = WallClock::now();
        const QString letter(QChar(u'a' + key % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, letter);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, letter);
        QApplication::sendEvent(view, &release);
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto end = WallClock::now();
        figures.handled.push_back(millisecondsBetween(start, handled));
        figures.painted.push_back(millisecondsBetween(start, end));
    }
    window->hide();
    return figures;
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-44s key to painted: median %9.1f ms (min %9.1f, max %9.1f)   "
                "key to change handled: median %7.2f ms\n",
                name, median(figures.painted),
                *std::min_element(figures.painted.begin(), figures.painted.end()),
                *std::max_element(figures.painted.begin(), figures.painted.end()),
                median(figures.handled));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // LongLineTypingBench [MEGABYTES [KEYS [BLOCK]]]: a 5-million-unit line, 21 keys, blocks of
    // 10,000 units for the cut copy.
    const qsizetype length = (argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5) * 1'000'000;
    const int keys = argc > 2 ? std::atoi(argv[2]) : 21;
    const qsizetype block = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 10'000;
    const QString text = wordsLine(length);
    std::printf("one line of %lld units, %d keys typed in its middle\n",
                static_cast<long long>(length), keys);

    {
        NoteEditorController controller;
        controller.load({NoteSnapshot::Line(text.toStdU16String(), std::nullopt)});
        while (controller.isLoading())
            QCoreApplication::processEvents();
        print("note editor", typeInto(controller.editorView(), controller.textView(), keys));
    }
    {
        // Unwrapped, as the note editor shows a line this long.
        QPlainTextEdit bare;
        bare.setLineWrapMode(QPlainTextEdit::NoWrap);
        bare.setPlainText(text);
        print("bare QPlainTextEdit, one block", typeInto(&bare, &bare, keys));
    }
    {
        // What showing the line in pieces would cost Qt: the same units, a block break every
        // `block` units.
        QString cut;
        cut.reserve(length + length / block + 1);
        for (qsizetype at = 0; at < length; at += block) {
            if (at > 0)
                cut += QChar::ParagraphSeparator;
            cut += QStringView(text).sliced(at, std::min(block, length - at));
        }
        QPlainTextEdit bare;
        bare.setLineWrapMode(QPlainTextEdit::NoWrap);
        bare.setPlainText(cut);
        const std::string name =
            "bare QPlainTextEdit, blocks of " + std::to_string(block) + " units";
        print(name.c_str(), typeInto(&bare, &bare, keys));
    }
    return 0;
}
