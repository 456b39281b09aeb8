// NotePrinter: pagination and painting of the stamp column, the wrapped text and the header.
#include "NotePrinter.h"

#include "tavrinol/NoteActions.h"
#include "tavrinol/StampFormatter.h"
#include "tavrinol/editor/LineMarkSign.h"
#include "tavrinol/editor/StampMarker.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>

namespace tavrinol {

namespace {

QString toQString(const std::u16string &text)
{
    return QString::fromStdU16String(text);
}

} // namespace

// The printer works on its own name, lines and font. A font sized in pixels reports no point size,
// which the stamp font is derived from, so it is converted at 96 pixels to 72 points: 16 pixels
// become 12 points.
NotePrinter::NotePrinter(QString name, std::vector<NoteSnapshot::Line> lines, StampFormat format,
                         QFont font)
    : m_name(std::move(name)), m_lines(std::move(lines)), m_format(format), m_font(std::move(font))
{
    // Sizes in pixels belong to a screen; a page is measured in points.
    if (m_font.pixelSize() > 0)
        m_font.setPointSizeF(m_font.pixelSize() * 72.0 / 96.0);
}

// True only when both passes ran to their end and the painter closed without an error.
bool NotePrinter::print(QPagedPaintDevice &device) const
{
    // Cleared on each call, so a cancelled job does not make the next one fail.
    m_cancelled = false;
    // The first pass only counts pages (for "Page N of M"); it needs no painter.
    const int pages = layOut(device, nullptr, 0);
    // Cancelled while counting: the painter has not begun, so nothing has been drawn on the
    // device.
    if (m_cancelled)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    layOut(device, &painter, pages);
    // A print job cancelled halfway must not reach the printer as a short document.
    if (auto *printer = dynamic_cast<QPrinter *>(&device); printer && m_cancelled)
        printer->abort();
    // end() stands first so that it is called after a cancelled pass too.
    return painter.end() && !m_cancelled;
}

std::optional<QByteArray> NotePrinter::pdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer finishes the file when it goes.
        QPdfWriter writer(&buffer);
        writer.setTitle(m_name);
        writer.setCreator(QStringLiteral("Tavrinol"));
        writer.setResolution(300);
        // The paper of the user's locale, as the printer dialog would choose it.
        writer.setPageLayout(QPrinter().pageLayout());
        // Set after the page layout, which brings its own margins and would replace these.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        if (!print(writer) || m_cancelled)
            return std::nullopt;
    }
    return bytes;
}

int NotePrinter::layOut(QPagedPaintDevice &device, QPainter *painter, int pageCount) const
{
    const QRectF page(0, 0, device.width(), device.height());
    const QFont stampFont = [this] {
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPointSizeF(m_font.pointSizeF() * 13.0 / 14.0);
        return font;
    }();
    QFont headerFont = m_font;
    headerFont.setBold(true);
    const QFontMetricsF textMetrics(m_font, &device);
    const QFontMetricsF stampMetrics(stampFont, &device);
    const QFontMetricsF headerMetrics(headerFont, &device);

    // The stamp column is as wide as the widest stamp of this note; left of it, in a note with
    // action items or decisions, a column for their signs.
    std::vector<QString> stamps;
    std::vector<QString> signs;
    stamps.reserve(m_lines.size());
    signs.reserve(m_lines.size());
    qreal stampWidth = 0;
    bool anySign = false;
    for (const NoteSnapshot::Line &line : m_lines) {
        QString stamp;
        if (line.stamp && !m_format.isEmpty())
            stamp = StampMarker::shown(*line.stamp, m_format);
        stampWidth = std::max(stampWidth, stampMetrics.horizontalAdvance(stamp));
        stamps.push_back(stamp);
        signs.push_back(LineMarkSign::shown(NoteActions::markOf(line.text)));
        anySign = anySign || !signs.back().isEmpty();
    }
    qreal signWidth = 0;
    if (anySign) {
        for (const QChar sign : LineMarkSign::all())
            signWidth = std::max(signWidth, stampMetrics.horizontalAdvance(sign));
        signWidth += stampMetrics.horizontalAdvance(QLatin1Char(' '));
    }
    const qreal stampLeft = page.left() + signWidth;
    const qreal gap = stampWidth + signWidth > 0 ? textMetrics.averageCharWidth() * 2 : 0;
    const qreal textLeft = stampLeft + stampWidth + gap;
    const qreal textWidth =
        std::max<qreal>(page.width() - signWidth - stampWidth - gap, page.width() / 3);
    const qreal bodyTop = page.top() + headerMetrics.lineSpacing() * 1.8;

    int pageNumber = 1;
    qreal y = bodyTop;
    const auto paintHeader = [&] {
        if (!painter)
            return;
        painter->setFont(headerFont);
        painter->setPen(Qt::black);
        const qreal baseline = page.top() + headerMetrics.ascent();
        painter->drawText(QPointF(page.left(), baseline), m_name);
        const QString number =
            QObject::tr("Page %1 of %2").arg(pageNumber).arg(std::max(pageCount, pageNumber));
        painter->drawText(QPointF(page.right() - headerMetrics.horizontalAdvance(number), baseline),
                          number);
        const qreal rule = page.top() + headerMetrics.lineSpacing() * 1.3;
        painter->drawLine(QPointF(page.left(), rule), QPointF(page.right(), rule));
    };
    const auto newPage = [&] {
        if (painter)
            device.newPage();
        ++pageNumber;
        y = bodyTop;
        paintHeader();
    };
    paintHeader();

    // Two passes over the lines: counting the pages, then painting them.
    const int lineCount = static_cast<int>(m_lines.size());
    const int pass = painter ? 1 : 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_progress && i % 256 == 0 &&
            !m_progress(pass * lineCount + static_cast<int>(i), 2 * lineCount)) {
            m_cancelled = true;
            break;
        }
        // Soft line breaks start a new row of the same line, as in the window.
        const QStringList segments =
            toQString(m_lines[i].text).split(QChar::LineSeparator, Qt::KeepEmptyParts);
        bool firstRow = true;
        for (const QString &segment : segments) {
            QTextLayout layout(segment, m_font, &device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            while (true) {
                QTextLine row = layout.createLine();
                if (!row.isValid())
                    break;
                row.setLineWidth(textWidth);
            }
            layout.endLayout();
            for (int r = 0; r < layout.lineCount(); ++r) {
                const QTextLine row = layout.lineAt(r);
                const qreal height = std::max(row.height(), textMetrics.lineSpacing());
                if (y + height > page.bottom() && y > bodyTop)
                    newPage();
                if (painter) {
                    painter->setPen(Qt::black);
                    row.draw(painter, QPointF(textLeft, y - row.y()));
                    const qreal baseline = y + row.ascent();
                    if (firstRow && !stamps[i].isEmpty()) {
                        painter->setFont(stampFont);
                        painter->setPen(Qt::darkGray);
                        painter->drawText(QPointF(stampLeft + stampWidth -
                                                      stampMetrics.horizontalAdvance(stamps[i]),
                                                  baseline),
                                          stamps[i]);
                    }
                    // In black, as the text: on paper the shape alone tells the kinds apart.
                    if (firstRow && !signs[i].isEmpty()) {
                        painter->setFont(stampFont);
                        painter->setPen(Qt::black);
                        painter->drawText(QPointF(page.left(), baseline), signs[i]);
                    }
                }
                firstRow = false;
                y += height;
            }
        }
    }
    return pageNumber;
}

} // namespace tavrinol
