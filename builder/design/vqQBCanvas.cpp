/*
 * Puts the link painters' drawing calls either on a QPainter or into text lines, and supplies the
 * colours and glyphs they use. The painter canvas turns colours into screen colours through
 * vqColorToQColor, while the recording canvas writes the TColor values themselves, so its lines
 * don't depend on the palette. Both take bitmap sizes from vqBuilderBitmap, so a painter that
 * places a glyph by its size gets the same positions on either. Glyphs are drawn in code when a
 * name is first asked for and then kept in one shared hash.
 */
#include "builder/design/vqQBCanvas.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

QColor vqColorToQColor(TColor Color)
{
    // Tested before the mask below: clNone is 0x1FFFFFFF, whose top byte isn't 0xFF, so without
    // this line it would reach the last return and come out opaque white.
    if (Color == clNone || Color == clDefault)
        return QColor(Qt::transparent);
    // A top byte of 0xFF marks a system colour. The palette is read at each call, so a palette
    // change shows at the next one.
    if ((Color & 0xFF000000u) == 0xFF000000u) {
        const QPalette Palette = QApplication::palette();
        switch (Color) {
        case clWindow:
            return Palette.color(QPalette::Base);
        case clAppWorkSpace:
            return Palette.color(QPalette::Dark);
        case clBtnFace:
            return Palette.color(QPalette::Button);
        case clBtnShadow:
            return Palette.color(QPalette::Mid);
        case clBtnText:
            return Palette.color(QPalette::ButtonText);
        case clGrayText:
            return Palette.color(QPalette::Disabled, QPalette::Text);
        default:
            return Palette.color(QPalette::WindowText);
        }
    }
    // Red is in the low byte and blue in the third: 0x800000 gives QColor(0, 0, 128), a dark blue.
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

namespace {

// The builder's small glyphs, drawn on white (white is transparent when drawn).
QPixmap MakeBitmap(const QString &Name)
{
    // Draw runs before Glyph returns, so the lambdas below can capture Name by reference.
    auto Glyph = [](int W, int H, auto Draw) {
        QPixmap Map(W, H);
        Map.fill(Qt::white);
        QPainter P(&Map);
        P.setPen(QPen(Qt::black, 1));
        Draw(P);
        return Map;
    };
    if (Name == QLatin1String("VQQBLINKCARDINALITYONE"))
        return Glyph(5, 9, [](QPainter &P) {
            P.drawLine(2, 0, 2, 8);
            P.drawLine(1, 1, 2, 0);
            P.drawLine(1, 8, 3, 8);
        });
    if (Name == QLatin1String("VQQBLINKCARDINALITYMANY"))
        return Glyph(13, 9, [](QPainter &P) {
            P.setRenderHint(QPainter::Antialiasing);
            P.drawEllipse(QRectF(0.5, 2.5, 6, 5));
            P.drawEllipse(QRectF(6.5, 2.5, 6, 5));
        });
    if (Name == QLatin1String("VQQBDATASOURCE_COLLAPSE") || Name == QLatin1String("VQQBDATASOURCE_EXPAND"))
        return Glyph(9, 5, [&](QPainter &P) {
            P.setBrush(Qt::black);
            if (Name.endsWith(QLatin1String("COLLAPSE")))
                P.drawPolygon(QPolygon({QPoint(0, 4), QPoint(8, 4), QPoint(4, 0)}));
            else
                P.drawPolygon(QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(4, 4)}));
        });
    if (Name == QLatin1String("VQQBLINK"))
        return Glyph(16, 16, [](QPainter &P) {
            P.setRenderHint(QPainter::Antialiasing);
            P.setPen(QPen(QColor(0, 0, 128), 2));
            P.drawRoundedRect(QRectF(1.5, 5.5, 7, 5), 2, 2);
            P.drawRoundedRect(QRectF(7.5, 5.5, 7, 5), 2, 2);
        });
    if (Name == QLatin1String("VQQBUNION_ADD"))
        return Glyph(16, 16, [](QPainter &P) {
            P.setPen(QPen(QColor(0, 128, 0), 2));
            P.drawLine(8, 3, 8, 13);
            P.drawLine(3, 8, 13, 8);
        });
    // The linked objects' two kinds: an object that refers to the box's (arrow pointing at it, left), one
    // the box's object refers to (arrow pointing away, right).
    if (Name == QLatin1String("VQQBLINKTOREFERENCED") || Name == QLatin1String("VQQBLINKTOREFERENCING"))
        return Glyph(16, 16, [&](QPainter &P) {
            P.setPen(QPen(QColor(0, 0, 128), 2));
            P.drawLine(3, 8, 13, 8);
            // VQQBLINKTOREFERENCED gets Tip 3 and Back 7, VQQBLINKTOREFERENCING Tip 13 and Back 9:
            // a head four pixels deep at either end of the same shaft.
            const int Tip = Name.endsWith(QLatin1String("REFERENCED")) ? 3 : 13;
            const int Back = Tip == 3 ? 7 : 9;
            P.drawLine(Tip, 8, Back, 4);
            P.drawLine(Tip, 8, Back, 12);
        });
    if (Name == QLatin1String("VQQBFIELDMARK_PRIMARYKEY"))
        return Glyph(12, 8, [](QPainter &P) {
            P.setPen(QPen(QColor(180, 140, 0), 1));
            P.drawEllipse(0, 1, 5, 5);
            P.drawLine(5, 4, 11, 4);
            P.drawLine(9, 4, 9, 7);
            P.drawLine(11, 4, 11, 6);
        });
    // An unknown name gives a null pixmap; vqBuilderBitmap caches it as well, and its size is 0 by
    // 0.
    return QPixmap();
}

QString ColorText(TColor Color)
{
    switch (Color) {
    case clBlack:
        return QStringLiteral("clBlack");
    case clWhite:
        return QStringLiteral("clWhite");
    case clBtnFace:
        return QStringLiteral("clBtnFace");
    case clBtnShadow:
        return QStringLiteral("clBtnShadow");
    case clBtnText:
        return QStringLiteral("clBtnText");
    default:
        // Padded with zeros to at least six digits: 0x80 becomes $000080.
        return QStringLiteral("$%1").arg(Color, 6, 16, QLatin1Char('0'));
    }
}

QString PointsText(const QVector<QPoint> &Points)
{
    QStringList Parts;
    for (const QPoint &P : Points)
        Parts << QStringLiteral("%1,%2").arg(P.x()).arg(P.y());
    return Parts.join(QLatin1Char(' '));
}

} // namespace

const QPixmap &vqBuilderBitmap(const QString &Name)
{
    static QHash<QString, QPixmap> Cache;
    // Callers get a reference into this hash. Use or copy it before asking for another name, as an
    // insertion can grow the hash and move its entries.
    auto It = Cache.find(Name);
    if (It == Cache.end()) {
        QPixmap Map = MakeBitmap(Name);
        // Only pure white becomes transparent; the grey edge pixels of the antialiased glyphs stay
        // opaque.
        if (!Map.isNull())
            Map.setMask(Map.createMaskFromColor(Qt::white));
        It = Cache.insert(Name, Map);
    }
    return *It;
}

void TvqPainterCanvas::SetPen(TColor Color, int Width)
{
    // The square cap carries a line half the pen width past its end points, and the miter join
    // keeps corners sharp.
    FPainter->setPen(QPen(vqColorToQColor(Color), Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

void TvqPainterCanvas::SetBrush(TColor Color)
{
    // clNone gives a fully transparent brush, so a closed shape keeps its outline and shows what
    // lies beneath.
    FPainter->setBrush(vqColorToQColor(Color));
}

void TvqPainterCanvas::SetNoBrush()
{
    FPainter->setBrush(Qt::NoBrush);
}

void TvqPainterCanvas::Polyline(const QVector<QPoint> &Points)
{
    FPainter->drawPolyline(Points.constData(), int(Points.size()));
}

void TvqPainterCanvas::Polygon(const QVector<QPoint> &Points)
{
    FPainter->drawPolygon(Points.constData(), int(Points.size()));
}

void TvqPainterCanvas::Ellipse(int Left, int Top, int Right, int Bottom)
{
    // Swapped corners are put in order first. QRect counts its second corner as inside, hence the
    // - 1: from (10, 20) to (4, 12) the rectangle runs from (4, 12) to (9, 19), 6 by 8.
    FPainter->drawEllipse(QRect(QPoint(qMin(Left, Right), qMin(Top, Bottom)),
                                QPoint(qMax(Left, Right) - 1, qMax(Top, Bottom) - 1)));
}

QSize TvqPainterCanvas::BitmapSize(const QString &Name)
{
    return vqBuilderBitmap(Name).size();
}

void TvqPainterCanvas::DrawBitmap(const QString &Name, int X, int Y)
{
    FPainter->drawPixmap(X, Y, vqBuilderBitmap(Name));
}

void TvqRecordingCanvas::SetPen(TColor Color, int Width)
{
    Lines << QStringLiteral("pen %1 %2").arg(ColorText(Color)).arg(Width);
}

void TvqRecordingCanvas::SetBrush(TColor Color)
{
    Lines << QStringLiteral("brush %1").arg(ColorText(Color));
}

void TvqRecordingCanvas::SetNoBrush()
{
    Lines << QStringLiteral("nobrush");
}

void TvqRecordingCanvas::Polyline(const QVector<QPoint> &Points)
{
    Lines << QStringLiteral("polyline ") + PointsText(Points);
}

void TvqRecordingCanvas::Polygon(const QVector<QPoint> &Points)
{
    Lines << QStringLiteral("polygon ") + PointsText(Points);
}

void TvqRecordingCanvas::Ellipse(int Left, int Top, int Right, int Bottom)
{
    // The corners are written as passed, without the ordering the painter canvas does, so swapped
    // corners show up in the text.
    Lines << QStringLiteral("ellipse %1,%2 %3,%4").arg(Left).arg(Top).arg(Right).arg(Bottom);
}

QSize TvqRecordingCanvas::BitmapSize(const QString &Name)
{
    // Draws the real glyph on first use, so recording needs a running GUI application too.
    return vqBuilderBitmap(Name).size();
}

void TvqRecordingCanvas::DrawBitmap(const QString &Name, int X, int Y)
{
    Lines << QStringLiteral("bitmap %1 %2,%3").arg(Name).arg(X).arg(Y);
}
