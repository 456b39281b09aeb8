// StampGutterView: paints the stamps of the visible lines beside the text.
#include "tavrinol/editor/StampGutterView.h"

#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/LineMarkSign.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampMarker.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cmath>

namespace tavrinol {

namespace {

constexpr int blinkIntervalMs = 500;
constexpr qreal smallestWidth = 24;

bool isSeparator(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('.');
}

// Calls visit(block, geometry) for the blocks from the top visible one down, with the geometry
// TimedTextView::blockGeometry gives, until visit returns false or a block starts below the
// viewport. One pass: blockGeometry walks from the top visible block on every call, which made
// a paint cost the square of the visible lines.
template <class Visit> void forEachBlockInView(const TimedTextView &view, Visit visit)
{
    const qreal viewportBottom = view.viewport()->height();
    const QPointF origin = view.visibleOffset();
    qreal offset = 0;
    for (QTextBlock block = view.topVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF rect = view.blockLayoutRect(block);
        const QRectF geometry = rect.translated(0, offset).translated(origin);
        if (geometry.top() > viewportBottom || !visit(block, geometry))
            return;
        offset += rect.height();
    }
}

// The gutter as a screen reader meets it: the name and description the window gives it, and as
// its value the stamps in view, each with its line and said in words, so that a time of day is
// not taken for a time left.
class GutterAccessible final : public QAccessibleWidget {
public:
    explicit GutterAccessible(StampGutterView *gutter)
        : QAccessibleWidget(gutter, QAccessible::StaticText)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<const StampGutterView *>(widget())->spokenStamps().join(
                QStringLiteral("; "));
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *gutterAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("tavrinol::StampGutterView") && object && object->isWidgetType())
        return new GutterAccessible(static_cast<StampGutterView *>(object));
    return nullptr;
}

} // namespace

StampGutterView::StampGutterView(NoteEditorController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(gutterAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    m_font.setWeight(QFont::Normal);
    measureFont();
    setAutoFillBackground(false);
    // paintEvent fills all it is given, so Qt need not paint the container, the window and what
    // lies between beneath a row first (on every key, for the row that changed).
    setAttribute(Qt::WA_OpaquePaintEvent);
}

StampGutterView::~StampGutterView() = default;

void StampGutterView::setStampFont(const QFont &font)
{
    m_font = font;
    measureFont();
    // The laid-out texts were shaped in the old font.
    m_texts.clear();
    update();
}

namespace {

constexpr std::array<LineMark, 3> signedMarks = {LineMark::openAction, LineMark::doneAction,
                                                 LineMark::decision};

std::size_t signIndex(LineMark mark)
{
    return static_cast<std::size_t>(std::find(signedMarks.begin(), signedMarks.end(), mark) -
                                    signedMarks.begin());
}

} // namespace

void StampGutterView::measureFont()
{
    const QFontMetricsF metrics(m_font);
    m_fontAscent = metrics.ascent();
    m_fontHeight = metrics.height();
    m_signWidth = 0;
    for (std::size_t i = 0; i < signedMarks.size(); ++i) {
        m_signs[i] = QStaticText(LineMarkSign::shown(signedMarks[i]));
        m_signs[i].setTextFormat(Qt::PlainText);
        m_signs[i].prepare(QTransform(), m_font);
        m_signWidth = std::max(m_signWidth, m_signs[i].size().width());
    }
    m_signGap = metrics.horizontalAdvance(QLatin1Char(' '));
}

bool StampGutterView::updatePreferredWidth(const QString &sample)
{
    if (sample.isEmpty()) {
        const bool changed = m_preferredWidth != 0;
        m_preferredWidth = 0;
        return changed;
    }
    // Room for the mark of a time of day and for the sign of an action too: any note may hold
    // every kind.
    const qreal width =
        signRoom() + QFontMetricsF(m_font).horizontalAdvance(StampMarker::clockMark() + sample);
    const qreal candidate = std::max(std::ceil(width) + 2 * horizontalPadding, smallestWidth);
    if (std::abs(candidate - m_preferredWidth) <= 0.5)
        return false;
    m_preferredWidth = candidate;
    updateGeometry();
    return true;
}

void StampGutterView::setBlinking(bool blinking)
{
    if (blinking) {
        if (m_blinkTimer)
            return;
        m_showsSeparators = true;
        m_blinkTimer = new QTimer(this);
        m_blinkTimer->setInterval(blinkIntervalMs);
        connect(m_blinkTimer, &QTimer::timeout, this, [this] {
            m_showsSeparators = !m_showsSeparators;
            // Only the placeholder changes.
            const std::optional<std::int64_t> pending =
                m_controller ? m_controller->pendingStampLine() : std::nullopt;
            if (pending)
                updateLine(*pending);
            else
                update();
        });
        m_blinkTimer->start();
        return;
    }
    if (!m_blinkTimer)
        return;
    delete m_blinkTimer;
    m_blinkTimer = nullptr;
    m_showsSeparators = true;
    update();
}

bool StampGutterView::isBlinking() const
{
    return m_blinkTimer != nullptr;
}

QSize StampGutterView::sizeHint() const
{
    return {static_cast<int>(std::ceil(m_preferredWidth)), 0};
}

QColor StampGutterView::stampColor(std::int64_t line, bool stamped) const
{
    // Order of emphasis: caret line's stamp, other stamps, the placeholder. Alpha keeps it right
    // on light and dark palettes alike.
    QColor color = palette().color(QPalette::Text);
    if (!stamped)
        color.setAlphaF(0.3f);
    else if (m_controller && line == m_controller->caretLine())
        color.setAlphaF(0.85f);
    else
        color.setAlphaF(0.55f);
    return color;
}

QColor StampGutterView::signColor(LineMark mark) const
{
    // What is still to do stands out; what is done recedes. The shapes tell the kinds apart, the
    // strength only adds to it, so it holds on light and dark palettes and on paper.
    QColor color = palette().color(QPalette::Text);
    color.setAlphaF(mark == LineMark::doneAction ? 0.55f : 0.85f);
    return color;
}

LineMark StampGutterView::lineMark(std::int64_t line) const
{
    if (!m_controller)
        return LineMark::none;
    const ParagraphIndex &paragraphs = m_controller->paragraphs();
    if (line < 0 || line >= paragraphs.count())
        return LineMark::none;
    return NoteActions::markAt(m_controller->text(), paragraphs.range(line));
}

const QStaticText &StampGutterView::stampText(const std::optional<LineStamp> &stamp,
                                              StampFormat format)
{
    if (format != m_textsFormat || m_texts.size() > 4096) {
        m_texts.clear();
        m_textsFormat = format;
    }
    TextKey key;
    if (stamp) {
        key.kind = stamp->kind == StampMode::clock   ? 'c'
                   : stamp->kind == StampMode::media ? 'm'
                                                     : 'd';
        key.hasRemaining = stamp->remaining.has_value();
        key.hasWallClock = stamp->wallClock.has_value();
        key.remainingBits = std::bit_cast<quint64>(stamp->remaining.value_or(0));
        // A media stamp shows its position, which takes the place of the time left in the key.
        if (stamp->kind == StampMode::media) {
            key.hasRemaining = stamp->mediaPosition.has_value();
            key.remainingBits = std::bit_cast<quint64>(stamp->mediaPosition.value_or(0));
        }
        // Only a clock stamp shows its instant.
        if (stamp->kind == StampMode::clock && stamp->wallClock)
            key.wallClockTicks = stamp->wallClock->time_since_epoch().count();
    }
    auto found = m_texts.find(key);
    if (found == m_texts.end()) {
        QStaticText laidOut(stamp ? StampMarker::shown(*stamp, format)
                                  : QString::fromStdU16String(StampFormatter::placeholder(format)));
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), m_font);
        found = m_texts.insert(key, laidOut);
    }
    return *found;
}

void StampGutterView::drawPlaceholder(QPainter &painter, QPointF origin, const QString &text,
                                      bool hideSeparators) const
{
    if (!hideSeparators) {
        painter.drawText(origin, text);
        return;
    }
    // Draw the runs between separators where they would stand in the whole text, so the
    // placeholder does not shift while its separators blink.
    const QFontMetricsF metrics(m_font);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        if (end > start) {
            const qreal x = origin.x() + metrics.horizontalAdvance(text.left(start));
            painter.drawText(QPointF(x, origin.y()), text.mid(start, end - start));
        }
        start = end + 1;
    }
}

namespace {

// The top of \a view's viewport in \a gutter's coordinates. Beside the view in one container,
// as the note's gutter is, through the container (two steps up) rather than the screen.
qreal viewportTopIn(const QWidget &gutter, const TimedTextView &view)
{
    const QWidget *viewport = view.viewport();
    if (QWidget *parent = gutter.parentWidget(); parent && parent->isAncestorOf(viewport))
        return viewport->mapTo(parent, QPoint(0, 0)).y() - gutter.y();
    return gutter.mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).y();
}

} // namespace

void StampGutterView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (width() <= 1)
        return;
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), palette().color(QPalette::Mid));
    TimedTextView *view = m_controller ? m_controller->textView() : nullptr;
    if (!view)
        return;
    const StampFormat format = m_controller->format();
    if (format.isEmpty())
        return;

    const qreal textHeight = m_fontHeight;
    const qreal viewportTop = viewportTopIn(*this, *view);
    const QRect dirty = event->rect();
    const std::optional<std::int64_t> pending = m_controller->pendingStampLine();
    painter.setFont(m_font);

    forEachBlockInView(*view, [&](const QTextBlock &block, const QRectF &geometry) {
        if (geometry.top() + viewportTop > dirty.bottom())
            return false;
        if (!block.isVisible())
            return true;
        const QTextLayout *layout = block.layout();
        const bool laidOut = layout && layout->lineCount() > 0;
        // A key repaints a row or two, usually far below the top. A laid-out block's first row,
        // and the stamp on its baseline, lie within the block's rectangle and one stamp height
        // below it, so a block that ends that far above the dirty rectangle is passed over
        // before its first row is measured.
        if (laidOut && geometry.bottom() + viewportTop + textHeight < dirty.top())
            return true;

        // On the baseline of the block's first visual row, even when the line wraps: the stamp
        // font differs from the text's, and centring would set the two apart at most sizes.
        qreal baseline = 0;
        qreal rowTop = geometry.top();
        qreal rowHeight = geometry.height();
        if (laidOut) {
            const QTextLine first = layout->lineAt(0);
            baseline = geometry.top() + first.y() + first.ascent();
            rowTop += first.y();
            rowHeight = first.height();
        } else {
            baseline = geometry.top() + QFontMetricsF(view->font()).ascent();
        }
        // The rows above and below the dirty rectangle are passed over before their stamps are
        // looked up.
        const qreal y = baseline + viewportTop - m_fontAscent;
        if (y + textHeight <= dirty.top() || y >= dirty.bottom() + 1)
            return true;
        // A long line shown in pieces has its stamp beside its first piece only.
        if (NoteEditorController::continuesLine(block))
            return true;
        const std::int64_t line = m_controller->lineOfBlock(block);
        const std::optional<LineStamp> stamp = m_controller->stamp(line);
        const LineMark mark = lineMark(line);
        const QStaticText *text = stamp || pending == line ? &stampText(stamp, format) : nullptr;
        if (text && text->text().isEmpty())
            text = nullptr;
        if (!text && mark == LineMark::none)
            return true;
        const qreal x = text ? width() - horizontalPadding - text->size().width() : width() - 1;
        if (text && m_markedLine == line) {
            QColor band = palette().color(QPalette::Highlight);
            band.setAlphaF(0.35f);
            painter.fillRect(QRectF(0, rowTop + viewportTop, width() - 1, rowHeight), band);
        }
        // The sign only where it clears the stamp: a gutter squeezed narrower than it asked for
        // keeps the stamp whole, and the mark is still in the text.
        if (mark != LineMark::none &&
            horizontalPadding + signRoom() <= x + (text ? 0 : m_signGap)) {
            const QStaticText &sign = m_signs[signIndex(mark)];
            painter.setPen(signColor(mark));
            painter.drawStaticText(
                QPointF(horizontalPadding + (m_signWidth - sign.size().width()) / 2, y), sign);
        }
        if (!text)
            return true;
        painter.setPen(stampColor(line, stamp.has_value()));
        if (stamp)
            painter.drawStaticText(QPointF(x, y), *text);
        else
            drawPlaceholder(painter, QPointF(x, y + m_fontAscent), text->text(),
                            !m_showsSeparators);
        return true;
    });
}

QStringList StampGutterView::spokenStamps() const
{
    QStringList spoken;
    TimedTextView *view = m_controller ? m_controller->textView() : nullptr;
    if (!view || m_controller->format().isEmpty())
        return spoken;
    const StampFormat format = m_controller->format();
    forEachBlockInView(*view, [&](const QTextBlock &block, const QRectF &) {
        if (!block.isVisible() || NoteEditorController::continuesLine(block))
            return true;
        const std::int64_t line = m_controller->lineOfBlock(block);
        QStringList words;
        if (const QString sign = LineMarkSign::spoken(lineMark(line)); !sign.isEmpty())
            words << sign;
        if (const std::optional<LineStamp> stamp = m_controller->stamp(line)) {
            if (const QString time = StampMarker::spoken(*stamp, format); !time.isEmpty())
                words << time;
        }
        if (!words.isEmpty())
            spoken << tr("line %1, %2").arg(line + 1).arg(words.join(QStringLiteral(", ")));
        return true;
    });
    return spoken;
}

void StampGutterView::setMarkedLine(std::optional<std::int64_t> line)
{
    if (line == m_markedLine)
        return;
    const std::optional<std::int64_t> old = m_markedLine;
    m_markedLine = line;
    if (old)
        updateLine(*old);
    if (line)
        updateLine(*line);
}

void StampGutterView::setStampsClickable(bool clickable)
{
    // Asked again after every key; unsetting the pointer's shape is not free.
    if (clickable == m_stampsClickable)
        return;
    m_stampsClickable = clickable;
    setMouseTracking(clickable);
    if (!clickable)
        unsetCursor();
}

std::optional<std::int64_t> StampGutterView::stampedLineAt(qreal y) const
{
    TimedTextView *view = m_controller ? m_controller->textView() : nullptr;
    if (!view)
        return std::nullopt;
    const qreal viewportTop = mapFromGlobal(view->viewport()->mapToGlobal(QPoint(0, 0))).y();
    std::optional<std::int64_t> found;
    forEachBlockInView(*view, [&](const QTextBlock &block, const QRectF &geometry) {
        const qreal top = geometry.top() + viewportTop;
        if (y < top)
            return false;
        if (y < top + geometry.height() && block.isVisible()) {
            const std::int64_t line = m_controller->lineOfBlock(block);
            if (!NoteEditorController::continuesLine(block) && m_controller->stamp(line))
                found = line;
            return false;
        }
        return true;
    });
    return found;
}

void StampGutterView::mousePressEvent(QMouseEvent *event)
{
    if (m_stampsClickable && event->button() == Qt::LeftButton) {
        if (const std::optional<std::int64_t> line = stampedLineAt(event->position().y())) {
            event->accept();
            emit stampClicked(*line);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void StampGutterView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_stampsClickable) {
        if (stampedLineAt(event->position().y()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void StampGutterView::updateLine(std::int64_t line)
{
    TimedTextView *view = m_controller ? m_controller->textView() : nullptr;
    if (!view || !isVisible())
        return;
    const QTextBlock first = view->topVisibleBlock();
    if (!first.isValid() || line < m_controller->lineOfBlock(first))
        return;
    const qreal viewportTop = mapFromGlobal(view->viewport()->mapToGlobal(QPoint(0, 0))).y();
    const qreal textHeight = QFontMetricsF(m_font).height();
    forEachBlockInView(*view, [&](const QTextBlock &block, const QRectF &geometry) {
        if (NoteEditorController::continuesLine(block) || m_controller->lineOfBlock(block) != line)
            return true;
        // The block's rows and the stamp drawn centred on its first row, which may stand out of
        // a low row, with a pixel for antialiasing.
        const qreal top = geometry.top() + viewportTop;
        const qreal bottom = std::max(top + geometry.height(), top + textHeight + 1);
        const int from = static_cast<int>(std::floor(top)) - 1;
        update(0, from, width(), static_cast<int>(std::ceil(bottom)) + 1 - from);
        return false;
    });
}

} // namespace tavrinol
