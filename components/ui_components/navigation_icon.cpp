#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "components/ui_components.h"

namespace ui_components {

namespace {

// One simple line glyph per page, drawn on a 24x24 grid.
void draw_glyph(QPainter &p, int page)
{
    switch (page) {
    case 0: // connection centre: a monitor
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 2, 2);
        p.drawLine(QPointF(9, 20), QPointF(15, 20));
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        break;
    case 1: // devices: an address book
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        p.drawEllipse(QPointF(12, 10), 2.5, 2.5);
        p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
        break;
    case 2: // active sessions: two windows
        p.drawRect(QRectF(3, 7, 12, 10));
        p.drawRect(QRectF(9, 3, 12, 10));
        break;
    case 3: // file transfer: arrows both ways
        p.drawLine(QPointF(4, 8), QPointF(20, 8));
        p.drawLine(QPointF(16, 4), QPointF(20, 8));
        p.drawLine(QPointF(20, 16), QPointF(4, 16));
        p.drawLine(QPointF(8, 20), QPointF(4, 16));
        break;
    case 4: // setup: a package
        p.drawRect(QRectF(4, 7, 16, 13));
        p.drawLine(QPointF(4, 7), QPointF(8, 3));
        p.drawLine(QPointF(20, 7), QPointF(16, 3));
        p.drawLine(QPointF(8, 3), QPointF(16, 3));
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        break;
    default: { // security: a shield
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(20, 6);
        shield.cubicTo(20, 14, 16, 19, 12, 21);
        shield.cubicTo(8, 19, 4, 14, 4, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        break;
    }
    }
}

QPixmap glyph_pixmap(int page, bool active, qreal scale)
{
    QPixmap pm(QSize(24, 24) * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(active ? QColor(0x15, 0x80, 0x3D) : QColor(0x64, 0x74, 0x8B), 1.8, Qt::SolidLine,
        Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw_glyph(p, page);
    return pm;
}

} // namespace

QIcon navigation_icon(int page_index, bool active)
{
    QIcon icon;
    icon.addPixmap(glyph_pixmap(page_index, active, 1.0));
    icon.addPixmap(glyph_pixmap(page_index, active, 2.0));
    return icon;
}

} // namespace ui_components
