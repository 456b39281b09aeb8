// ViewCostBench [LINES]: what holding a note of LINES lines (default 1,000,000, about 50 MB)
// costs in a QTextDocument, per line and per laid-out line, against the committed text alone,
// and what a view that lays out only the lines on screen would cost for the same note (a
// prototype measured here, not the product's view). Heap bytes in use (mallinfo2) and times,
// each step measured once, offscreen.
#include "CommittedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdio>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

using namespace tavrinol;

namespace {

double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double milliseconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Lines like the generated note's: words of a meeting note, 30 to 70 units.
std::vector<NoteSnapshot::Line> makeLines(long count)
{
    static const char16_t *const words[] = {u"the",    u"agenda", u"budget", u"we",    u"agreed",
                                            u"next",   u"week",   u"review", u"plan",  u"team",
                                            u"update", u"—",      u"notes",  u"about", u"ünits"};
    std::mt19937 random(50);
    std::vector<NoteSnapshot::Line> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        std::u16string text;
        const auto target = 30 + random() % 41;
        while (text.size() < target) {
            text += words[random() % std::size(words)];
            text += u' ';
        }
        lines.emplace_back(text, std::nullopt);
    }
    return lines;
}

// The prototype: the note kept as the committed text and the start of each line, and a paint
// that lays out only the lines that fit in the viewport, from the line at \a top on.
struct VisibleLinesView {
    const CommittedText &text;
    std::vector<std::int64_t> starts; // where each line begins; one more for the end

    void paint(QImage &target, const QFont &font, std::int64_t top) const
    {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::white);
        const QFontMetricsF metrics(font);
        double y = 0;
        for (std::int64_t line = top; line + 1 < std::int64_t(starts.size()) && y < target.height();
             ++line) {
            const std::u16string units =
                text.copy({starts[std::size_t(line)],
                           starts[std::size_t(line) + 1] - starts[std::size_t(line)] - 1});
            QTextLayout layout(QString::fromStdU16String(units), font);
            layout.beginLayout();
            double height = 0;
            for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
                row.setLineWidth(target.width());
                row.setPosition(QPointF(0, height));
                height += row.height();
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, y));
            y += std::max(height, metrics.height());
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1'000'000;

    std::vector<NoteSnapshot::Line> lines = makeLines(count);
    std::int64_t units = 0;
    for (const NoteSnapshot::Line &line : lines)
        units += std::int64_t(line.text.size()) + 1;
    std::printf("%ld lines, %lld units\n", count, static_cast<long long>(units));

    // The committed text alone, with the start of every line (what the prototype keeps).
    double before = heapMiB();
    QElapsedTimer timer;
    timer.start();
    const CommittedText text = CommittedText::joined(lines);
    std::vector<std::int64_t> starts;
    starts.reserve(lines.size() + 1);
    std::int64_t at = 0;
    for (const NoteSnapshot::Line &line : lines) {
        starts.push_back(at);
        at += std::int64_t(line.text.size()) + 1;
    }
    starts.push_back(at);
    const double committedMs = milliseconds(timer);
    const double committedMiB = heapMiB() - before;

    // The same text in a QTextDocument, as a QPlainTextEdit holds it.
    QString joined;
    joined.reserve(qsizetype(units));
    for (const NoteSnapshot::Line &line : lines) {
        joined += QString::fromStdU16String(line.text);
        joined += QLatin1Char('\n');
    }
    joined.chop(1);
    std::vector<NoteSnapshot::Line>().swap(lines);
    QPlainTextEdit edit;
    edit.resize(800, 600);
    QTextDocument *document = edit.document();
    document->setUndoRedoEnabled(false);
    before = heapMiB();
    timer.restart();
    document->setPlainText(joined);
    const double documentMs = milliseconds(timer);
    const double documentMiB = heapMiB() - before;
    joined = QString();

    // Every block laid out, as scrolling through all of the note (or wrapping it) leaves it.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    before = heapMiB();
    timer.restart();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
    const double laidOutMs = milliseconds(timer);
    const double laidOutMiB = heapMiB() - before;

    // The prototype's paint of one screen in the middle of the note.
    const VisibleLinesView view{text, starts};
    QImage screen(800, 600, QImage::Format_ARGB32_Premultiplied);
    const QFont font = edit.font();
    timer.restart();
    constexpr int paints = 20;
    for (int i = 0; i < paints; ++i)
        view.paint(screen, font, count / 2 + i);
    const double paintMs = milliseconds(timer) / paints;

    const auto perLine = [count](double mib) { return mib * 1024 * 1024 / double(count); };
    std::printf("%-44s %10s %12s %10s\n", "", "MiB", "bytes/line", "ms");
    std::printf("%-44s %10.1f %12.1f %10.1f\n", "committed text + line starts (prototype)",
                committedMiB, perLine(committedMiB), committedMs);
    std::printf("%-44s %10.1f %12.1f %10.1f\n", "QTextDocument, setPlainText", documentMiB,
                perLine(documentMiB), documentMs);
    std::printf("%-44s %10.1f %12.1f %10.1f\n", "QTextDocument, every block laid out after",
                laidOutMiB, perLine(laidOutMiB), laidOutMs);
    std::printf("document / committed text: %.1f× the memory; laid out: %.1f×\n",
                documentMiB / committedMiB, (documentMiB + laidOutMiB) / committedMiB);
    std::printf("prototype: one screen painted from the committed text in %.2f ms\n", paintMs);
    return 0;
}
