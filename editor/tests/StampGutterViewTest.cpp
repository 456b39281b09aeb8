// Tests of the stamp gutter and the container: width, blinking, layout and what is painted where.
#include "tavrinol/editor/StampGutterView.h"
#include "NoteLines.h"
#include "tavrinol/editor/ColourContrast.h"
#include "tavrinol/editor/NoteEditorContainerView.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampMarker.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUndoStack>

#include <cstdlib>
#include <functional>

using namespace tavrinol;
using tavrinol::testing::countdownLine;

namespace {

// True when some pixel of the gutter's rows top ..< bottom (container coordinates), left of the
// rule on its right edge, differs from the background.
bool hasInk(const QImage &image, const StampGutterView &gutter, int top, int bottom)
{
    const QRgb background = gutter.palette().color(QPalette::Base).rgb();
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < gutter.width() - 1; ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

struct Row {
    std::int64_t line;
    int visualRow;
    int top;
    int bottom;
};

// The visual rows of the blocks fully inside the viewport, in container coordinates.
std::vector<Row> visibleRows(const NoteEditorController &controller)
{
    std::vector<Row> rows;
    TimedTextView *view = controller.textView();
    const int offset = view->viewport()->mapTo(controller.editorView(), QPoint(0, 0)).y();
    for (QTextBlock block = view->topVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF geometry = view->blockGeometry(block);
        if (geometry.top() < 0)
            continue;
        if (geometry.bottom() > view->viewport()->height())
            break;
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine row = layout->lineAt(i);
            const int top = int(std::ceil(geometry.top() + row.y())) + offset;
            rows.push_back({block.blockNumber(), i, top, top + int(row.height()) - 1});
        }
    }
    return rows;
}

// The lowest row, in device pixels, in which a pixel of columns left ..< right of \a image is
// clearly darker or lighter than \a background (faint antialiasing does not count); -1 if none.
int lowestInkRow(const QImage &image, int left, int right, QColor background)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 100)
                return y;
    return -1;
}

// The gutter's pixels in \a row, left of its rule, columns left ..< right (all when right < 0).
QImage gutterRow(const QImage &image, const StampGutterView &gutter, const Row &row, int left = 0,
                 int right = -1)
{
    if (right < 0)
        right = gutter.width() - 1;
    return image.copy(left, row.top, right - left, row.bottom - row.top + 1)
        .convertToFormat(QImage::Format_RGB32);
}

// The strongest contrast of a pixel of \a image against \a background.
double strongestContrast(const QImage &image, const QColor &background)
{
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

// What the gutter on screen shows now equals what painting all of it gives.
bool gutterOnScreenIsWhole(const NoteEditorController &controller)
{
    StampGutterView &gutter = *controller.gutter();
    QWidget *window = controller.editorView()->window();
    const QRect area(gutter.mapTo(window, QPoint(0, 0)), gutter.size());
    const QImage onScreen = window->screen()
                                ->grabWindow(window->winId())
                                .toImage()
                                .copy(area)
                                .convertToFormat(QImage::Format_RGB32);
    return onScreen == gutter.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the paint events the widgets it watches receive.
class PaintCounter : public QObject {
public:
    int paints(const QObject *widget) const { return counts_.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts_[watched];
        return false;
    }

private:
    QHash<const QObject *, int> counts_;
};

} // namespace

class StampGutterViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preferredWidthFromASample()
    {
        NoteEditorController controller;
        StampGutterView gutter(&controller);
        const QFontMetricsF metrics(gutter.stampFont());
        const QString sample = QStringLiteral("-00:00:00.00");
        QCOMPARE(gutter.updatePreferredWidth(sample), true);
        // With room for the mark a time of day is drawn after, and for an action's sign.
        QVERIFY(gutter.signRoom() >= metrics.horizontalAdvance(u' ') * 2);
        QCOMPARE(gutter.preferredWidth(),
                 std::ceil(gutter.signRoom() +
                           metrics.horizontalAdvance(StampMarker::clockMark() + sample)) +
                     16);
        QCOMPARE(gutter.updatePreferredWidth(sample), false);
        QFont tiny = gutter.stampFont();
        tiny.setPixelSize(2);
        gutter.setStampFont(tiny);
        QCOMPARE(gutter.updatePreferredWidth(QStringLiteral(".")), true);
        QCOMPARE(gutter.preferredWidth(), 24.0); // never narrower than 24
        QCOMPARE(gutter.updatePreferredWidth(QString()), true);
        QCOMPARE(gutter.preferredWidth(), 0.0);
        QCOMPARE(gutter.updatePreferredWidth(QString()), false);
    }

    void blinkingStartsOnceAndStopsWithSeparatorsShown()
    {
        NoteEditorController controller;
        StampGutterView gutter(&controller);
        gutter.setBlinking(true);
        gutter.setBlinking(true);
        QCOMPARE(gutter.findChildren<QTimer *>().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(gutter.showsSeparators(), false, 2000);
        gutter.setBlinking(false);
        QCOMPARE(gutter.isBlinking(), false);
        QCOMPARE(gutter.showsSeparators(), true);
        QCOMPARE(gutter.findChildren<QTimer *>().size(), 0);
    }

    void containerLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sized"); // false: the gutter was sized for an empty sample
        QTest::addColumn<int>("gutterWidth");
        QTest::newRow("room enough") << 300 << true << 56;
        QTest::newRow("a third at most") << 90 << true << 30;
        QTest::newRow("no width") << 0 << true << 0;
        QTest::newRow("no preferred width") << 300 << false << 0;
    }

    void containerLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, sized);
        QFETCH(int, gutterWidth);
        auto *gutter = new StampGutterView(nullptr); // asks for 56 until sized
        auto *text = new TimedTextView;
        NoteEditorContainerView container(gutter, text);
        if (!sized)
            gutter->updatePreferredWidth(QString());
        container.resize(width, 200);
        container.layoutChildren();
        QCOMPARE(gutter->geometry(), QRect(0, 0, gutterWidth, 200));
        QCOMPARE(text->geometry(), QRect(gutterWidth, 0, width - gutterWidth, 200));
    }

    void stampedLinesHaveInkInTheGutter()
    {
        NoteEditorController controller;
        QWidget *container = controller.editorView();
        container->resize(480, 320);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        std::vector<NoteSnapshot::Line> lines;
        for (int i = 0; i < 120; ++i) {
            if (i % 7 == 3) // a line that wraps over several rows
                lines.push_back(countdownLine(std::u16string(300, u'w'), i));
            else
                lines.push_back(
                    countdownLine(u"line " + std::u16string(1, char16_t(u'a' + i % 26)),
                                  i % 3 == 0 ? std::optional<double>(i) : std::nullopt));
        }
        controller.load(lines);

        for (int scroll : {0, 40, 400}) {
            controller.textView()->verticalScrollBar()->setValue(scroll);
            QApplication::processEvents();
            const QImage image = container->grab().toImage();
            const std::vector<Row> rows = visibleRows(controller);
            QVERIFY(rows.size() > 5);
            for (const Row &row : rows) {
                const bool stamped = controller.stamp(row.line).has_value();
                const bool expected = stamped && row.visualRow == 0;
                if (hasInk(image, *controller.gutter(), row.top, row.bottom) != expected)
                    QFAIL(qPrintable(QStringLiteral("scroll %1, line %2, row %3: ink expected %4")
                                         .arg(scroll)
                                         .arg(row.line)
                                         .arg(row.visualRow)
                                         .arg(expected)));
            }
        }
    }

    // 09:31:43.4 of day and 00:59:58.6 left look alike: the time of day is drawn after its mark,
    // and read out as a time of day, while the copied text keeps the bare times.
    void timeOfDayStandsApartFromTimeLeft()
    {
        NoteEditorController controller;
        QWidget *container = controller.editorView();
        container->resize(480, 320);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        // 09:31:43.4 UTC, as the editor tests run.
        const Instant morning{std::chrono::milliseconds(1'767'432'703'400)};
        controller.load({NoteSnapshot::Line(u"a countdown line",
                                            LineStamp(3598.6, morning, StampMode::countdown)),
                         NoteSnapshot::Line(u"a time of day line",
                                            LineStamp(3598.6, morning, StampMode::clock)),
                         NoteSnapshot::Line(u"a media line", LineStamp::media(754.2, morning))});
        controller.setFormat(StampFormat::exact);
        QApplication::processEvents();

        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(controller.gutter());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Value),
                 QStringLiteral("line 1, 00:59:58.6 left; line 2, time of day 09:31:43.4; "
                                "line 3, media position 00:12:34.2"));
        QCOMPARE(QString::fromStdU16String(controller.stampedText(false)),
                 QStringLiteral("[00:59:58.6] a countdown line\n[09:31:43.4] a time of day line\n"
                                "[00:12:34.2] a media line"));

        // Both stamps end at the gutter's padding; the mark makes the time of day start earlier
        // by about its width.
        const QImage image = container->grab().toImage();
        const std::vector<Row> rows = visibleRows(controller);
        QCOMPARE(rows.size(), std::size_t(3));
        const QRgb background = controller.gutter()->palette().color(QPalette::Base).rgb();
        const auto leftmostInk = [&](const Row &row) {
            for (int x = 0; x < controller.gutter()->width() - 1; ++x)
                for (int y = row.top; y <= row.bottom; ++y)
                    if (image.pixel(x, y) != background)
                        return x;
            return -1;
        };
        const qreal mark = QFontMetricsF(controller.gutter()->stampFont()).horizontalAdvance(u'@');
        const int countdownLeft = leftmostInk(rows[0]);
        const int clockLeft = leftmostInk(rows[1]);
        QVERIFY2(countdownLeft > 0 && clockLeft >= 0 && countdownLeft - clockLeft >= mark - 2,
                 qPrintable(QStringLiteral("ink from %1 and %2, mark %3")
                                .arg(countdownLeft)
                                .arg(clockLeft)
                                .arg(mark)));
    }

    void actionsAndDecisionsHaveTheirSigns_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

    // Each kind has a sign of its own left of the stamp, stamped or not, drawn in the palette's
    // colours so that it reads on a dark palette too; the stamps beside the signs are untouched
    // and a screen reader hears the kind.
    void actionsAndDecisionsHaveTheirSigns()
    {
        QFETCH(bool, dark);
        NoteEditorController controller;
        QWidget *container = controller.editorView();
        if (dark) {
            QPalette palette = container->palette();
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
            palette.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
            palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
            palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
            container->setPalette(palette);
        }
        container->resize(480, 320);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        controller.load(
            {countdownLine(u"- [ ] call Ann", 3000), countdownLine(u"- [x] book the room", 3000),
             countdownLine(u"**Decision:** ship on Friday", 3000), countdownLine(u"plain", 3000),
             countdownLine(u"- [ ] unstamped", std::nullopt),
             countdownLine(u"- [ ]x is no action", std::nullopt)});
        controller.setFormat(StampFormat::clock);
        QApplication::processEvents();

        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(controller.gutter());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Value),
                 QStringLiteral("line 1, open action, 00:50:00 left; line 2, done action, "
                                "00:50:00 left; line 3, decision, 00:50:00 left; line 4, 00:50:00 "
                                "left; line 5, open action"));

        const StampGutterView &gutter = *controller.gutter();
        const QImage image = container->grab().toImage();
        const std::vector<Row> rows = visibleRows(controller);
        QCOMPARE(rows.size(), std::size_t(6));
        const QColor background = gutter.palette().color(QPalette::Base);
        // The plain line shows the stamp alone: where its ink begins, the signs must have ended.
        const QImage plain = gutterRow(image, gutter, rows[3]);
        int stampLeft = -1;
        for (int x = 0; x < plain.width() && stampLeft < 0; ++x)
            for (int y = 0; y < plain.height(); ++y)
                if (plain.pixelColor(x, y) != background) {
                    stampLeft = x;
                    break;
                }
        QVERIFY(stampLeft > 0);
        std::vector<QImage> signs;
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].bottom - rows[i].top, rows[3].bottom - rows[3].top);
            QCOMPARE(gutterRow(image, gutter, rows[i], stampLeft),
                     gutterRow(image, gutter, rows[3], stampLeft));
            signs.push_back(gutterRow(image, gutter, rows[i], 0, stampLeft));
            const double contrast = strongestContrast(signs.back(), background);
            QVERIFY2(contrast >= 2.5,
                     qPrintable(QStringLiteral("line %1: contrast %2").arg(i + 1).arg(contrast)));
        }
        QVERIFY(signs[0] != signs[1]);
        QVERIFY(signs[0] != signs[2]);
        QVERIFY(signs[1] != signs[2]);
        // Without a stamp, the same sign in the same place; no sign for what only looks like a
        // mark.
        QCOMPARE(gutterRow(image, gutter, rows[4], 0, stampLeft), signs[0]);
        QCOMPARE(strongestContrast(gutterRow(image, gutter, rows[4], stampLeft), background), 1.0);
        QVERIFY(!hasInk(image, gutter, rows[5].top, rows[5].bottom + 1));
    }

    // The sign follows the mark through typing, a replacement inside the line, a replacement of
    // the mark as Mark as Decision makes it, undo and redo: on screen (the gutter repaints only
    // rows that changed) and for a screen reader.
    void signsFollowTheMarks()
    {
        NoteEditorController controller;
        QWidget *container = controller.editorView();
        container->resize(480, 320);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        controller.load({countdownLine(u"Agenda", 3590), countdownLine(u"call Ann", 3000),
                         countdownLine(u"notes", 2900)});
        controller.setFormat(StampFormat::clock);
        TimedTextView *view = controller.textView();
        view->setFocus();
        QTextCursor cursor(controller.document()->findBlockByNumber(1));
        view->setTextCursor(cursor);
        QApplication::processEvents();
        const std::int64_t start = controller.paragraphs().range(1).location;
        const auto spokenLine = [&] {
            for (const QString &spoken : controller.gutter()->spokenStamps())
                if (spoken.startsWith(QStringLiteral("line 2, ")))
                    return spoken.mid(8);
            return QString();
        };

        QUndoStack *undo = controller.undoStack();
        const std::vector<std::tuple<const char *, std::function<void()>, QString>> steps = {
            {"type a mark at the line's start",
             [&] { QTest::keyClicks(view, QStringLiteral("- [ ] ")); },
             QStringLiteral("open action, 00:50:00 left")},
            {"tick it",
             [&] {
                 QVERIFY(controller.replace({start + 3, 1}, u"x"));
             },
             QStringLiteral("done action, 00:50:00 left")},
            {"mark it as a decision",
             [&] {
                 QCOMPARE(
                     controller.replaceAll({{start, 6}}, u"**Decision:** ", QStringLiteral("mark")),
                     1);
             },
             QStringLiteral("decision, 00:50:00 left")},
            {"undo", [&] { undo->undo(); }, QStringLiteral("done action, 00:50:00 left")},
            {"undo again", [&] { undo->undo(); }, QStringLiteral("open action, 00:50:00 left")},
            {"redo", [&] { undo->redo(); }, QStringLiteral("done action, 00:50:00 left")},
            {"break the mark",
             [&] {
                 QTextCursor at(controller.document()->findBlockByNumber(1));
                 at.setPosition(at.position() + 5);
                 view->setTextCursor(at);
                 QTest::keyClick(view, Qt::Key_Backspace);
             },
             QStringLiteral("00:50:00 left")},
        };
        for (const auto &[name, step, expected] : steps) {
            step();
            QApplication::processEvents();
            QCOMPARE(spokenLine(), expected);
            QVERIFY2(gutterOnScreenIsWhole(controller), name);
        }
    }

    void gutterOnScreenMatchesAFullRepaintAfterEdits()
    {
        // The gutter repaints only the rows that change: what is on screen after each step must
        // be what painting the whole gutter gives.
        NoteEditorController controller;
        QWidget *container = controller.editorView();
        container->resize(480, 320);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        controller.setStampMode(StampMode::clock);
        std::vector<NoteSnapshot::Line> lines;
        for (int i = 0; i < 60; ++i) // every fifth line wraps over three rows
            lines.push_back(
                countdownLine(i % 5 == 2 ? std::u16string(120, u'w') : u"line text", i));
        controller.load(lines);
        TimedTextView *view = controller.textView();
        view->setFocus();
        const auto caretTo = [&](int block, QTextCursor::MoveOperation move) {
            QTextCursor cursor(controller.document()->findBlockByNumber(block));
            cursor.movePosition(move);
            view->setTextCursor(cursor);
        };
        caretTo(3, QTextCursor::StartOfBlock);
        QApplication::processEvents();

        // Each step leaves the caret on a line with text, so no placeholder blinks meanwhile. On
        // a wrapped line the caret sits below the row with the stamp.
        const std::vector<std::pair<const char *, std::function<void()>>> steps = {
            {"type", [&] { QTest::keyClicks(view, QStringLiteral("ab")); }},
            {"return and type",
             [&] {
                 QTest::keyClick(view, Qt::Key_Return);
                 QTest::keyClicks(view, QStringLiteral("c"));
             }},
            {"to the end of a wrapped line", [&] { caretTo(8, QTextCursor::EndOfBlock); }},
            {"down out of it", [&] { QTest::keyClick(view, Qt::Key_Down); }},
            {"up into its last row", [&] { QTest::keyClick(view, Qt::Key_Up); }},
            {"type on its last row", [&] { QTest::keyClicks(view, QStringLiteral("x")); }},
            {"to another wrapped line", [&] { caretTo(13, QTextCursor::EndOfBlock); }},
            {"split a line",
             [&] {
                 caretTo(10, QTextCursor::StartOfBlock);
                 QTest::keyClick(view, Qt::Key_Right);
                 QTest::keyClick(view, Qt::Key_Return);
             }},
            {"join it again", [&] { QTest::keyClick(view, Qt::Key_Backspace); }},
            {"backspace in a line",
             [&] {
                 QTest::keyClick(view, Qt::Key_End);
                 QTest::keyClick(view, Qt::Key_Backspace);
             }},
            {"page down", [&] { QTest::keyClick(view, Qt::Key_PageDown); }},
            {"undo", [&] { controller.undoStack()->undo(); }},
            {"select upwards", [&] { QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier); }},
        };
        for (const auto &[name, step] : steps) {
            step();
            QApplication::processEvents();
            QVERIFY2(!controller.pendingStampLine(), name);
            const QRect area(controller.gutter()->mapTo(container->window(), QPoint(0, 0)),
                             controller.gutter()->size());
            const QImage onScreen = container->screen()
                                        ->grabWindow(container->window()->winId())
                                        .toImage()
                                        .copy(area)
                                        .convertToFormat(QImage::Format_RGB32);
            const QImage repainted =
                controller.gutter()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(onScreen == repainted, name);
        }
    }

    void whatAKeyRepaints_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("before"); // typed before counting, while earlier repaints end
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("gutterPaints");
        // Typing inside a stamped line changes nothing the gutter shows.
        QTest::newRow("letters in a stamped line")
            << 5 << QStringLiteral("a") << QStringLiteral("bc") << false;
        // The first letter of an empty line stamps it.
        QTest::newRow("a letter in an empty line")
            << 20 << QString() << QStringLiteral("a") << true;
    }

    void whatAKeyRepaints()
    {
        // The gutter paints every pixel of its rows, so the widgets under it need not paint
        // first when one of its rows changes: in a window that was the frame, the central
        // widget and the window itself, on every key. And a key that changes no stamp, no line
        // and not the caret's line leaves the gutter alone.
        QFETCH(int, line);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(bool, gutterPaints);
        NoteEditorController controller;
        controller.setStampMode(StampMode::clock); // stamping is live: the empty line gets one
        QWidget *container = controller.editorView();
        container->resize(480, 320);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        std::vector<NoteSnapshot::Line> lines;
        for (int i = 0; i < 40; ++i)
            lines.push_back(countdownLine(i == 20 ? u"" : u"line text",
                                          i == 20 ? std::nullopt : std::optional(double(i))));
        controller.load(lines);
        TimedTextView *view = controller.textView();
        view->setFocus();
        QTextCursor cursor(controller.document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view->setTextCursor(cursor);
        QApplication::processEvents();
        const auto type = [&](const QString &text) {
            for (const QChar key : text) {
                QTest::keyClick(view, key.toLatin1());
                QApplication::processEvents();
            }
        };
        type(before);

        PaintCounter counter;
        container->installEventFilter(&counter);
        controller.gutter()->installEventFilter(&counter);
        type(keys);
        QCOMPARE(counter.paints(controller.gutter()) > 0, gutterPaints);
        QCOMPARE(counter.paints(container), 0);
    }

    void stampsSitOnTheTextBaseline_data()
    {
        QTest::addColumn<qreal>("pointSize");
        QTest::newRow("9 pt") << 9.0;
        QTest::newRow("24 pt") << 24.0;
    }

    // Digits stand on the baseline, so the bottoms of "00:00:00" in the gutter and in the text
    // must meet, whatever the size (this program runs once more at twice the scale).
    void stampsSitOnTheTextBaseline()
    {
        QFETCH(qreal, pointSize);
        NoteEditorController controller;
        QFont text = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        text.setPointSizeF(pointSize);
        controller.setTextFont(text);
        QCOMPARE(controller.textFont().pointSizeF(), pointSize);
        QCOMPARE(controller.gutter()->stampFont().pointSizeF(), pointSize);
        QCOMPARE(controller.gutter()->stampFont().family(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

        QWidget *container = controller.editorView();
        container->resize(600, 200);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container));
        controller.load({countdownLine(u"00:00:00", 0)});
        QApplication::processEvents();

        const QImage image = container->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const int gutterRight = int((controller.gutter()->width() - 1) * ratio);
        // The text's first digit only: the caret stands at the end of the line.
        TimedTextView *view = controller.textView();
        const qreal textLeft = view->viewport()->mapTo(container, QPoint(0, 0)).x() +
                               controller.document()->documentMargin();
        const qreal digit = QFontMetricsF(text).horizontalAdvance(QLatin1Char('0'));
        const QColor background = view->palette().color(QPalette::Base);
        const int stampBottom = lowestInkRow(image, 0, gutterRight, background);
        const int textBottom =
            lowestInkRow(image, int(textLeft * ratio), int((textLeft + digit) * ratio), background);
        QVERIFY(stampBottom > 0);
        QVERIFY(textBottom > 0);
        QVERIFY2(std::abs(stampBottom - textBottom) <= ratio,
                 qPrintable(QStringLiteral("stamp %1, text %2").arg(stampBottom).arg(textBottom)));
    }

    // The text follows the desktop's font until a font is chosen, and again once the choice is
    // taken back; the stamps follow along.
    void textFollowsTheDesktopFont()
    {
        const QFont desktop = QApplication::font();
        NoteEditorController controller;
        QWidget window;
        controller.editorView()->setParent(&window);
        QFont larger = desktop;
        larger.setPointSizeF(desktop.pointSizeF() + 6);
        QApplication::setFont(larger);
        QTRY_COMPARE(controller.textFont().pointSizeF(), larger.pointSizeF());
        QCOMPARE(controller.gutter()->stampFont().pointSizeF(), larger.pointSizeF());

        QFont chosen = desktop;
        chosen.setPointSizeF(30);
        controller.setTextFont(chosen);
        QApplication::setFont(desktop);
        QTRY_COMPARE(window.font().pointSizeF(), desktop.pointSizeF());
        QCOMPARE(controller.textFont().pointSizeF(), 30.0);
        QCOMPARE(controller.gutter()->stampFont().pointSizeF(), 30.0);

        controller.setTextFont(QFont());
        QCOMPARE(controller.textFont().pointSizeF(), desktop.pointSizeF());
        QCOMPARE(controller.gutter()->stampFont().pointSizeF(), desktop.pointSizeF());
    }

    void formatWithoutFieldsPaintsNoStamps()
    {
        NoteEditorController controller;
        QWidget *container = controller.editorView();
        container->resize(480, 320);
        container->show();
        controller.load({countdownLine(u"a", 5), countdownLine(u"b", 6)});
        controller.setFormat(StampFormat{false, false, false, true});
        QVERIFY(controller.gutter()->width() > 0);
        const QImage image = container->grab().toImage();
        QCOMPARE(hasInk(image, *controller.gutter(), 0, image.height()), false);
    }
};

QTEST_MAIN(StampGutterViewTest)
#include "StampGutterViewTest.moc"
