// GutterPaintBench: the time to paint the whole stamp gutter of a 200,000-line note, without
// action items and decisions and with every other line one, at the top, the middle and the end.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tavrinol;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int lineCount = 200'000;
constexpr int paints = 300;

std::vector<NoteSnapshot::Line> makeNote(bool marked)
{
    static const std::u16string marks[] = {u"- [ ] ", u"- [x] ", u"**Decision:** "};
    std::vector<NoteSnapshot::Line> lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        std::u16string text = u"Line " + QString::number(i).toStdU16String() + u" of the note";
        if (marked && i % 2 == 0)
            text = marks[(i / 2) % 3] + text;
        lines.emplace_back(text, LineStamp(3600.0 - i * 0.01, std::nullopt, StampMode::countdown));
    }
    return lines;
}

// Microseconds per paint of the whole gutter, the fastest of three rounds.
double paintMicroseconds(StampGutterView &gutter)
{
    // Takes the gutter's size at the call, so the view must be laid out before. Made once, outside
    // the timed loop.
    QImage image(gutter.size(), QImage::Format_ARGB32_Premultiplied);
    // Larger than any real timing, so the first round always replaces it.
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = WallClock::now();
        for (int i = 0; i < paints; ++i)
            gutter.render(&image);
        // One clock reading spans all 300 paints and is divided by them; the minimum drops rounds
        // slowed by other work.
        best = std::min(
            best,
            std::chrono::duration<double, std::micro>(WallClock::now() - start).count() / paints);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%-22s %12s %12s %12s\n", "200,000 lines", "top us", "middle us", "end us");
    for (const bool marked : {false, true}) {
        NoteEditorController controller;
        controller.editorView()->resize(800, 900);
        controller.editorView()->show();
        controller.load(makeNote(marked));
        QApplication::processEvents();
        QScrollBar *scroll = controller.textView()->verticalScrollBar();
        double figures[3] = {};
        for (int at = 0; at < 3; ++at) {
            // Multiplying before dividing matters: at / 2 alone would be 0 for the middle. A
            // maximum of 1000 gives 0, 500 and 1000.
            scroll->setValue(scroll->maximum() * at / 2);
            QApplication::processEvents();
            figures[at] = paintMicroseconds(*controller.gutter());
        }
        std::printf("%-22s %12.1f %12.1f %12.1f\n", marked ? "every other line marked" : "no marks",
                    figures[0], figures[1], figures[2]);
    }
    return 0;
}
