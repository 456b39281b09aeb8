// FindBench [LINES]: counting every match of a common word in a note of 200,000 lines (about
// 10 MB) through the find bar's sliced search and through QTextDocument::find looping over the
// same document; the longest stall of the event loop while the count runs; and the time per
// typed key with the matches highlighted against without.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/SearchHighlighter.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tavrinol;

namespace {

// The note's length; the first argument may set another.
int lineCount = 200000;
constexpr int keys = 300;
constexpr int rounds = 7;

// About 50 units a line, words drawn by a fixed sequence so every run reads the same note;
// "the" is one word in six.
std::vector<NoteSnapshot::Line> makeNote()
{
    const char16_t *words[] = {u"the",  u"timer", u"note",  u"minutes", u"review", u"the",
                               u"line", u"stamp", u"other", u"and",     u"theme",  u"of"};
    std::uint32_t state = 12345;
    std::vector<NoteSnapshot::Line> lines;
    lines.reserve(static_cast<std::size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        std::u16string text;
        while (text.size() < 46) {
            state = state * 1664525u + 1013904223u;
            if (!text.empty())
                text += u' ';
            text += words[(state >> 16) % 12];
        }
        lines.emplace_back(text, LineStamp(3600.0 - i * 0.01, std::nullopt, StampMode::countdown));
    }
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Count {
    double wall = 0;
    double longestStall = 0;
    std::size_t matches = 0;
};

// The count as the find bar runs it: slices from the event loop. A zero-interval timer beside it
// measures how long the loop is kept from other work.
Count countThroughEventLoop(NoteSearch &search, const QString &phrase, SearchOptions options)
{
    Count result;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        result.longestStall = std::max(result.longestStall, milliseconds(sinceTick));
        sinceTick.start();
    });
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    search.setQuery(phrase, options);
    while (!search.isComplete())
        QApplication::processEvents(QEventLoop::AllEvents);
    result.wall = milliseconds(wall);
    result.matches = search.matchCount();
    ticker.stop();
    return result;
}

Count countWithDocumentFind(QTextDocument &document, const QString &phrase,
                            QTextDocument::FindFlags flags)
{
    Count result;
    QElapsedTimer wall;
    wall.start();
    QTextCursor cursor(&document);
    while (true) {
        cursor = document.find(phrase, cursor, flags);
        if (cursor.isNull())
            break;
        ++result.matches;
    }
    result.wall = milliseconds(wall);
    result.longestStall = result.wall;
    return result;
}

// Types into line \a line, which no earlier round has typed into: each round starts on a line
// of the same kind.
double typingTime(NoteEditorController &editor, int line)
{
    TimedTextView *view = editor.textView();
    QTextCursor cursor(editor.document());
    cursor.setPosition(editor.document()->findBlockByNumber(line).position());
    view->setTextCursor(cursor);
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const bool space = i % 5 == 4;
        const QString text = space ? QStringLiteral(" ") : QStringLiteral("t");
        const int key = space ? Qt::Key_Space : Qt::Key_T;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &up);
        QApplication::processEvents();
        times.push_back(milliseconds(timer));
    }
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc > 1)
        lineCount = std::max(100, std::atoi(argv[1]));
    NoteEditorController editor;
    editor.editorView()->resize(800, 600);
    editor.editorView()->show();
    editor.load(makeNote());
    // A long note goes into the view in pieces: measure on the whole of it.
    while (editor.isLoading())
        QApplication::processEvents();
    QApplication::processEvents();
    std::printf("note: %d lines, %lld units\n", lineCount,
                static_cast<long long>(editor.text().length()));

    struct Case {
        const char *name;
        SearchOptions options;
        QTextDocument::FindFlags flags;
    };
    const Case cases[] = {
        {"any case", {false, false}, {}},
        {"match case", {true, false}, QTextDocument::FindCaseSensitively},
        {"whole words", {false, true}, QTextDocument::FindWholeWords},
    };
    const QString phrase = QStringLiteral("the");
    std::printf("\ncounting \"the\"           matches   find bar ms  longest stall ms  "
                "QTextDocument::find ms  ratio\n");
    for (const Case &c : cases) {
        NoteSearch search(editor);
        const Count ours = countThroughEventLoop(search, phrase, c.options);
        const Count theirs = countWithDocumentFind(*editor.document(), phrase, c.flags);
        std::printf("%-22s %10zu %12.1f %17.1f %23.1f %6.1fx%s\n", c.name, ours.matches, ours.wall,
                    ours.longestStall, theirs.wall, theirs.wall / ours.wall,
                    ours.matches == theirs.matches ? "" : "  (counts differ)");
    }

    // Rounds without and with the find bar take turns, each on a fresh line near the middle, so
    // that the load of the shared machine falls on both sides alike.
    NoteSearch search(editor);
    SearchHighlighter highlighter(search, editor.textView());
    std::vector<double> without;
    std::vector<double> with;
    int shown = 0;
    for (int round = 0; round < rounds; ++round) {
        // The two sides swap their lines every round, so that neither always gets the same kind.
        const int line = lineCount / 2 + round * 20;
        const int shift = round % 2 == 0 ? 0 : 10;
        highlighter.setEnabled(false);
        search.setQuery(QString(), {});
        QApplication::processEvents();
        without.push_back(typingTime(editor, line + shift));
        search.setQuery(phrase, {});
        search.completeNow();
        highlighter.setEnabled(true);
        QApplication::processEvents();
        with.push_back(typingTime(editor, line + 10 - shift));
        shown = highlighter.shownCount();
    }
    std::printf(
        "\ntyping mid-note, median ms per key, %d rounds taking turns (\"the\": %zu matches, "
        "%d highlighted)\nround  without   with  ratio\n",
        rounds, search.matchCount(), shown);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const auto i = static_cast<std::size_t>(round);
        ratios.push_back(with[i] / without[i]);
        std::printf("%5d %8.3f %6.3f %6.2fx\n", round + 1, without[i], with[i], ratios.back());
    }
    const double medianWithout = median(without);
    const double medianWith = median(with);
    std::printf(
        "median %7.3f %6.3f %6.2fx (median of the rounds' ratios %.2fx, range %.2f-%.2fx)\n",
        medianWithout, medianWith, medianWith / medianWithout, median(ratios),
        *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
    highlighter.setEnabled(false);
    search.setQuery(QString(), {});

    // Replace All as the find bar runs it: every match one stamped edit, all one undo step.
    for (const QString &word : {QStringLiteral("theme"), QStringLiteral("the")}) {
        NoteSearch all(editor);
        all.setQuery(word, {false, true});
        all.completeNow();
        QElapsedTimer timer;
        timer.start();
        const std::int64_t replaced =
            editor.replaceAll(all.matches(), u"THAT", QStringLiteral("Replace All"));
        const double replacing = milliseconds(timer);
        timer.start();
        editor.undoStack()->undo();
        std::printf("Replace All of \"%s\" (whole words): %lld replacements in %.0f ms (%.1f us "
                    "each), undone in %.0f ms\n",
                    qPrintable(word), static_cast<long long>(replaced), replacing,
                    replacing * 1000 / static_cast<double>(std::max<std::int64_t>(1, replaced)),
                    milliseconds(timer));
    }
    return EXIT_SUCCESS;
}
