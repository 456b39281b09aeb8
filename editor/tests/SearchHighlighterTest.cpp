// Tests of SearchHighlighter: the visible matches painted behind the text, in their places and on
// screen after every kind of edit and during a count, and a colour the text reads on.
#include "tavrinol/editor/SearchHighlighter.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <cmath>
#include <limits>

using namespace tavrinol;

namespace {

const QString phrase = QStringLiteral("cat");

// The contrast ratio of the accessibility guidelines, from 1 (equal) to 21 (black on white).
double contrast(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette palette(QColor base, QColor text, QColor highlight)
{
    QPalette result;
    result.setColor(QPalette::Base, base);
    result.setColor(QPalette::Text, text);
    result.setColor(QPalette::Highlight, highlight);
    return result;
}

// What the viewport shows on screen: its part of the window's last flushed paint.
QImage onScreen(const TimedTextView &view)
{
    const QWidget *viewport = view.viewport();
    const QRect area(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size());
    return view.screen()
        ->grabWindow(viewport->window()->winId())
        .toImage()
        .copy(area)
        .convertToFormat(QImage::Format_RGB32);
}

// Why \a image (of the viewport) does not show exactly the visible matches that a count of the
// note from scratch finds, each where Qt puts the caret at its two ends; empty when it does.
QString highlightFaults(const QImage &image, NoteEditorController &editor,
                        const SearchHighlighter &highlighter)
{
    NoteSearch fresh(editor);
    fresh.setQuery(phrase, {});
    fresh.completeNow();
    TimedTextView &view = *editor.textView();
    const QRgb colour = SearchHighlighter::matchColour(view.palette()).rgb();
    QImage expected(image.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter mask(&expected);
    for (const TextRange &match : fresh.matches()) {
        const std::vector<QRectF> rects = highlighter.matchRects(match);
        if (rects.empty())
            continue;
        QTextCursor cursor(editor.document());
        cursor.setPosition(static_cast<int>(editor.documentPosition(match.location)));
        const QPoint start = view.cursorRect(cursor).center();
        cursor.setPosition(static_cast<int>(editor.documentPosition(match.end())));
        const QPoint end = view.cursorRect(cursor).center();
        const QPointF first(rects.front().left(), rects.front().center().y());
        const QPointF last(rects.back().right(), rects.back().center().y());
        if ((first - start).manhattanLength() > 2 || (last - end).manhattanLength() > 2)
            return QStringLiteral("match at %1 runs from (%2, %3) to (%4, %5), its ends lie at "
                                  "(%6, %7) and (%8, %9)")
                .arg(match.location)
                .arg(first.x())
                .arg(first.y())
                .arg(last.x())
                .arg(last.y())
                .arg(start.x())
                .arg(start.y())
                .arg(end.x())
                .arg(end.y());
        for (const QRectF &rect : rects) {
            const QRect pixels = rect.toAlignedRect() & image.rect();
            mask.fillRect(pixels, Qt::white);
            int painted = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    painted += image.pixel(x, y) == colour ? 1 : 0;
            // The glyphs cover part of the band.
            if (painted * 2 < pixels.width() * pixels.height())
                return QStringLiteral("match at %1 is not highlighted").arg(match.location);
        }
    }
    mask.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour && expected.pixel(x, y) != qRgb(255, 255, 255))
                return QStringLiteral("highlight at (%1, %2) where there is no match")
                    .arg(x)
                    .arg(y);
    return QString();
}

// An editor shown on screen, holding \a lines lines with matches of "cat" on most of them.
struct ShownEditor {
    NoteEditorController editor;
    TimedTextView &view = *editor.textView();

    explicit ShownEditor(int lines)
    {
        QWidget *container = editor.editorView();
        container->setPalette(palette(Qt::white, Qt::black, QColor(0x30, 0x8c, 0xc6)));
        container->resize(420, 260);
        container->show();
        std::u16string text;
        for (int i = 0; i < lines; ++i) {
            if (i % 7 == 5) { // a line that wraps over several rows of the view
                for (int word = 0; word < 40; ++word)
                    text += u"cat ";
                text += u'\n';
            } else {
                text += i % 3 == 1 ? u"a dog sat\n" : u"cat and a cat\n";
            }
        }
        editor.appendText(text);
        view.setTextCursor(QTextCursor(editor.document()));
        view.verticalScrollBar()->setValue(0);
    }
};

} // namespace

class SearchHighlighterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A caret that blinks would make the screen and a fresh paint differ.
        QApplication::setCursorFlashTime(0);
    }

    // After each edit the screen shows the matches where they now are: those that appear, those
    // that go, and those that move, also when the view paints before the matches have followed
    // the edit.
    void highlightsFollowEdits_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("paintAtOnce");
        // The note: "cat and a cat\na dog sat\ncat and a cat\n..." (lines of 14 and 10 units),
        // with a line of 40 words "cat " at 62 that wraps.
        const struct {
            const char *name;
            int position;
            int removed;
            const char *inserted;
        } edits[] = {
            {"type a new match", 16, 0, "cat "},
            {"type inside a match", 1, 0, "x"},
            {"turn a word into a match", 20, 1, "c"},
            {"type at the end of a line before a match", 23, 0, "s"},
            {"join two lines", 13, 1, ""},
            {"delete lines", 5, 30, ""},
            {"paste lines with matches", 14, 0, "cat\ncat cat\n"},
            {"type in a line that wraps", 67, 0, "x"},
        };
        for (const auto &edit : edits) {
            for (const bool atOnce : {false, true})
                QTest::addRow("%s, %s", edit.name, atOnce ? "painted at once" : "painted later")
                    << edit.position << edit.removed << QString::fromUtf8(edit.inserted) << atOnce;
        }
    }

    void highlightsFollowEdits()
    {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(bool, paintAtOnce);
        ShownEditor shown(40);
        QVERIFY(QTest::qWaitForWindowExposed(shown.editor.editorView()));
        NoteSearch search(shown.editor);
        SearchHighlighter highlighter(search, &shown.view);
        highlighter.setEnabled(true);
        search.setQuery(phrase, {});
        QTRY_VERIFY(search.isComplete());
        QApplication::processEvents();
        QCOMPARE(highlightFaults(onScreen(shown.view), shown.editor, highlighter), QString());

        QTextCursor cursor(shown.editor.document());
        cursor.setPosition(position);
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        if (paintAtOnce) {
            QVERIFY(search.hasPendingEdits());
            shown.view.viewport()->repaint();
            QCOMPARE(highlightFaults(onScreen(shown.view), shown.editor, highlighter), QString());
        }
        QTRY_VERIFY(!search.hasPendingEdits());
        QApplication::processEvents();
        const QImage screen = onScreen(shown.view);
        QCOMPARE(highlightFaults(screen, shown.editor, highlighter), QString());
        QVERIFY(screen ==
                shown.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // A count that runs while the end of a long note is shown paints the matches it finds there;
    // scrolling shows the ones that come into view; turning the highlights off clears them.
    void highlightsArriveWithTheCountAndGo()
    {
        ShownEditor shown(150000);
        QVERIFY(QTest::qWaitForWindowExposed(shown.editor.editorView()));
        QScrollBar *scroll = shown.view.verticalScrollBar();
        scroll->setValue(scroll->maximum());
        QApplication::processEvents();
        NoteSearch search(shown.editor);
        SearchHighlighter highlighter(search, &shown.view);
        highlighter.setEnabled(true);
        search.setQuery(phrase, {});
        QTRY_VERIFY(search.isComplete());
        QApplication::processEvents();
        QVERIFY(highlighter.shownCount() > 0);
        QCOMPARE(highlightFaults(onScreen(shown.view), shown.editor, highlighter), QString());

        scroll->setValue(scroll->maximum() / 2);
        QApplication::processEvents();
        QCOMPARE(highlightFaults(onScreen(shown.view), shown.editor, highlighter), QString());

        highlighter.setEnabled(false);
        QApplication::processEvents();
        QCOMPARE(highlighter.shownCount(), 0);
        const QImage screen = onScreen(shown.view);
        const QRgb colour = SearchHighlighter::matchColour(shown.view.palette()).rgb();
        int painted = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                painted += screen.pixel(x, y) == colour ? 1 : 0;
        QCOMPARE(painted, 0);
    }

    // A line too long to wrap scrolls sideways: wherever it is scrolled to, the matches shown
    // there are highlighted, and only those (a line of a million matches is placed no further
    // than the part shown).
    void aLineTooLongToWrapShowsItsMatchesWhereverScrolled_data()
    {
        QTest::addColumn<double>("at");
        QTest::newRow("start") << 0.0;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("end") << 1.0;
    }
    void aLineTooLongToWrapShowsItsMatchesWhereverScrolled()
    {
        QFETCH(double, at);
        ShownEditor shown(3);
        // In one block, as a paste puts it there before it is cut into pieces.
        shown.editor.setLinePieceBound(std::numeric_limits<int>::max());
        std::u16string line;
        while (line.size() < 30000)
            line += u"a cat sat ";
        shown.editor.appendText(line);
        QVERIFY(QTest::qWaitForWindowExposed(shown.editor.editorView()));
        QCOMPARE(shown.view.lineWrapMode(), QPlainTextEdit::NoWrap);
        NoteSearch search(shown.editor);
        SearchHighlighter highlighter(search, &shown.view);
        highlighter.setEnabled(true);
        search.setQuery(phrase, {});
        QTRY_VERIFY(search.isComplete());
        QScrollBar *scroll = shown.view.horizontalScrollBar();
        QVERIFY(scroll->maximum() > 10 * shown.view.viewport()->width());
        scroll->setValue(static_cast<int>(scroll->maximum() * at));
        QApplication::processEvents();
        const QImage screen = onScreen(shown.view);
        QCOMPARE(highlightFaults(screen, shown.editor, highlighter), QString());
        const QRgb colour = SearchHighlighter::matchColour(shown.view.palette()).rgb();
        int painted = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                painted += screen.pixel(x, y) == colour ? 1 : 0;
        QVERIFY(painted > 0);
    }

    // Strong enough to tell from the base, never so strong that the text on it reads at less
    // than 4.5:1.
    void matchColourKeepsTheTextReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << palette(Qt::white, Qt::black, QColor(0x30, 0x8c, 0xc6));
        QTest::newRow("dark") << palette(QColor(0x23, 0x26, 0x29), QColor(0xfc, 0xfc, 0xfc),
                                         QColor(0x3d, 0xae, 0xe9));
        QTest::newRow("dark highlight, dark text")
            << palette(Qt::white, QColor(0x50, 0x50, 0x50), QColor(0x00, 0x00, 0x30));
        QTest::newRow("light highlight, light text") << palette(
            QColor(0x20, 0x20, 0x20), QColor(0xb0, 0xb0, 0xb0), QColor(0xf0, 0xf0, 0x90));
    }

    void matchColourKeepsTheTextReadable()
    {
        QFETCH(QPalette, palette);
        const QColor colour = SearchHighlighter::matchColour(palette);
        QVERIFY(colour != palette.color(QPalette::Base));
        QVERIFY2(contrast(colour, palette.color(QPalette::Text)) >= 4.5, qPrintable(colour.name()));
    }
};

QTEST_MAIN(SearchHighlighterTest)
#include "SearchHighlighterTest.moc"
