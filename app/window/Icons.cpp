// Icons: the toolbar's symbols, from the desktop's icon theme or drawn by the program.
#include "Icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace tavrinol {

namespace {

// Drawn on a 32 x 32 canvas with antialiasing; Qt scales the pixmap down for the toolbar.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(32, 32);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is baked into the pixmap: an icon made before a palette change keeps the old ink.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    // Ends painting before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// The draw function runs only when the theme lacks the name, and before this returns.
QIcon themed(const char *name, const std::function<void(QPainter &)> &draw)
{
    const QString themeName = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return drawn(draw);
}

void fillWithInk(QPainter &painter)
{
    // Takes the pen's colour, so outline and filling match. It affects only shapes drawn
    // afterwards, until the brush changes.
    painter.setBrush(painter.pen().color());
}

} // namespace

QIcon Icons::application()
{
    return QIcon::fromTheme(QStringLiteral("tavrinol"),
                            QIcon(QStringLiteral(":/tavrinol/icons/tavrinol.svg")));
}

QIcon Icons::timer()
{
    return themed("chronometer", [](QPainter &p) {
        // The circle spans y 7 to 29 (18 ± 11), so the stem drawn below from 3.5 to 7 just meets
        // its top.
        p.drawEllipse(QPointF(16, 18), 11, 11);
        p.drawLine(QPointF(13, 3.5), QPointF(19, 3.5));
        p.drawLine(QPointF(16, 3.5), QPointF(16, 7));
        p.drawLine(QPointF(16, 18), QPointF(16, 11));
        p.drawLine(QPointF(24.5, 8.5), QPointF(26.5, 6.5));
    });
}

QIcon Icons::clock()
{
    return themed("preferences-system-time", [](QPainter &p) {
        p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(21.5, 19));
    });
}

QIcon Icons::media()
{
    return themed("video-x-generic", [](QPainter &p) {
        p.drawRoundedRect(QRectF(4, 7, 24, 18), 2.5, 2.5);
        // Filling starts only after the frame is drawn, which leaves the frame an outline and the
        // play mark solid.
        fillWithInk(p);
        p.drawPolygon(QPolygonF({QPointF(13, 11.5), QPointF(21, 16), QPointF(13, 20.5)}));
    });
}

QIcon Icons::play()
{
    return themed("media-playback-start", [](QPainter &p) {
        fillWithInk(p);
        p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(26, 16), QPointF(9, 27)}));
    });
}

QIcon Icons::pause()
{
    return themed("media-playback-pause", [](QPainter &p) {
        fillWithInk(p);
        // The bars cover x 8 to 13 and 19 to 24, which centres the pair on 16, the middle of the
        // canvas.
        p.drawRoundedRect(QRectF(8, 5, 5, 22), 1, 1);
        p.drawRoundedRect(QRectF(19, 5, 5, 22), 1, 1);
    });
}

QIcon Icons::reset()
{
    return themed("edit-undo", [](QPainter &p) {
        // Three quarters of a circle, opening at the top left, with the arrow head there.
        p.drawArc(QRectF(5, 5, 22, 22), 135 * 16, -270 * 16);
        fillWithInk(p);
        // The arc starts at 135 degrees on a circle of radius 11 round (16, 16), at about (8.2,
        // 8.2), which lies inside this triangle.
        p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(13, 6), QPointF(6, 13)}));
    });
}

QIcon Icons::checkmark()
{
    return themed("object-select", [](QPainter &p) {
        // Changes a copy of the current pen, so the ink colour and round ends stay and only the
        // width grows.
        QPen pen = p.pen();
        pen.setWidthF(3.5);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
    });
}

QIcon Icons::copy()
{
    return themed("edit-copy", [](QPainter &p) {
        p.drawRoundedRect(QRectF(11, 10, 15, 19), 2, 2);
        // The front sheet has no filling and would not hide a full rectangle behind it. The back
        // sheet is therefore an open path, ending at (7, 23) and (20, 6), short of the front
        // sheet's edges at x 11 and y 10.
        QPainterPath back;
        back.moveTo(7, 23);
        back.lineTo(6, 23);
        back.lineTo(6, 3);
        back.lineTo(20, 3);
        back.lineTo(20, 6);
        p.drawPath(back);
    });
}

QIcon Icons::record()
{
    return themed("media-record", [](QPainter &p) {
        // Red is the sign of recording on every transport control, whatever the palette.
        p.setPen(Qt::NoPen);
        // Set directly because fillWithInk() would take the pen's colour instead.
        p.setBrush(QColor(0xd0, 0x2b, 0x2b));
        p.drawEllipse(QPointF(16, 16), 10, 10);
    });
}

QIcon Icons::stop()
{
    return themed("media-playback-stop", [](QPainter &p) {
        fillWithInk(p);
        p.drawRoundedRect(QRectF(7, 7, 18, 18), 2, 2);
    });
}

} // namespace tavrinol
