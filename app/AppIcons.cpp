/*
 * Paints each glyph from vector shapes into a transparent pixmap and wraps it as an icon. The
 * shapes use a 48 by 48 grid that appIcon scales to the requested size. The helpers leave their
 * brush, and the badge its font, set on the shared painter, so a case must set its own before
 * drawing on.
 */
#include "app/AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void drawCylinder(QPainter &p, const QRectF &r, const QColor &color)
{
    // The lid's ellipse takes a fifth of the height: 34 units give 6.8, and the sides start 3.4
    // below the top.
    const qreal cap = r.height() / 5;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // Degrees run counter-clockwise from three o'clock, so this sweep goes from the left side
    // along the bottom to the right.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    body.closeSubpath();
    p.setBrush(color);
    p.drawPath(body);
    // The lid comes last, to cover the flat top edge of the body.
    p.setBrush(color.lighter(140));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

void drawBadge(QPainter &p, const QPointF &centre, qreal radius, const QColor &color, const QString &sign)
{
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(radius * 1.6));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
               sign);
    // Puts back the outline pen set in appIcon; keep the two alike.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
}

} // namespace

QIcon appIcon(AppGlyph glyph, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The divisor is a double: size 24 gives 0.5, where integer division would give 0.
    p.scale(size / 48.0, size / 48.0);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    const QColor blue(52, 101, 164), green(78, 154, 6), red(204, 0, 0), amber(237, 212, 0);
    switch (glyph) {
    case AppGlyph::Login:
        p.setBrush(blue);
        p.drawEllipse(QRectF(16, 6, 16, 16));
        // Chord angles count in sixteenths of a degree: this is the upper half of the ellipse, cut
        // flat at y = 42.
        p.drawChord(QRectF(8, 24, 32, 36), 0, 180 * 16);
        break;
    case AppGlyph::NewConnection:
        drawCylinder(p, QRectF(6, 6, 28, 34), blue);
        drawBadge(p, QPointF(35, 35), 10, green, QStringLiteral("+"));
        break;
    case AppGlyph::DeleteConnection:
        drawCylinder(p, QRectF(6, 6, 28, 34), blue);
        drawBadge(p, QPointF(35, 35), 10, red, QStringLiteral("×"));
        break;
    case AppGlyph::Open: {
        p.setBrush(amber.darker(115));
        p.drawRect(QRectF(4, 12, 40, 28));
        p.setBrush(amber);
        QPolygonF front({QPointF(4, 40), QPointF(10, 20), QPointF(46, 20), QPointF(40, 40)});
        p.drawPolygon(front);
        break;
    }
    case AppGlyph::BuilderSql: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 8, 18, 14));
        p.drawRect(QRectF(26, 26, 18, 14));
        p.drawLine(QPointF(22, 15), QPointF(35, 26));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRectF(0, 30, 26, 14), Qt::AlignCenter, QStringLiteral("SQL"));
        break;
    }
    case AppGlyph::Run:
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(12, 6), QPointF(42, 24), QPointF(12, 42)}));
        break;
    case AppGlyph::Batch:
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(24, 24), QPointF(4, 40)}));
        // Starts at x = 22, two units before the first triangle's tip, so the arrows overlap.
        p.drawPolygon(QPolygonF({QPointF(22, 8), QPointF(42, 24), QPointF(22, 40)}));
        break;
    case AppGlyph::Cancel:
        p.setBrush(red);
        p.drawRoundedRect(QRectF(8, 8, 32, 32), 4, 4);
        break;
    case AppGlyph::Save:
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(6, 6, 36, 36), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(13, 6, 22, 13));
        p.drawRect(QRectF(12, 27, 24, 15));
        break;
    case AppGlyph::Database:
        drawCylinder(p, QRectF(8, 4, 32, 40), blue);
        break;
    case AppGlyph::Window:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 8, 40, 32));
        p.setBrush(blue);
        p.drawRect(QRectF(4, 8, 40, 8));
        break;
    case AppGlyph::Logo: {
        drawCylinder(p, QRectF(4, 8, 26, 32), blue);
        // Without a brush the cylinder shows through the ring.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(green, 4));
        p.drawEllipse(QRectF(22, 18, 16, 16));
        p.drawLine(QPointF(36, 32), QPointF(45, 42));
        break;
    }
    }
    // The painter must let go of the pixmap before it is copied into the icon.
    p.end();
    return QIcon(pm);
}
